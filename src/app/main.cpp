#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    app.setLayoutDirection(Qt::RightToLeft);
    return 0;
}
