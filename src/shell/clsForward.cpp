/*
 * Carries a click on a shown page's hidden button to a C++ destination through a web channel.
 * attach puts the channel and its script into a separate script world before the page loads;
 * hookButton then adds the click listener once the document is complete. From there a click enters
 * My_Default_Method, which stores the text and calls either the function or the named method set
 * last.
 */
#include "shell/clsForward.h"

#include "platform/PageScript.h"

#include <QFile>
#include <QMetaObject>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

namespace {

constexpr quint32 kWorld = QWebEngineScript::ApplicationWorld;
const char kBridgeName[] = "dunmarForward";

// The channel's object arrives in a callback, some time after this script has run; until then the
// hook script answers 'nochannel' and the caller has to try again.
QString channelScript()
{
    QFile file(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    QString js;
    if (file.open(QIODevice::ReadOnly))
        js = QString::fromUtf8(file.readAll());
    js += QStringLiteral(
        "\nnew QWebChannel(qt.webChannelTransport, function(channel) {"
        " window.dunmarForward = channel.objects.%1; });\n")
              .arg(QLatin1String(kBridgeName));
    return js;
}

// Runs in the bridge's world. Event handlers added from there fire on the page's own click().
const char kHookScript[] = R"JS(
(function() {
  if (document.readyState !== 'complete') return 'loading';
  var button = document.getElementById('notifier');
  if (!button) return 'nobutton';
  if (!window.dunmarForward) return 'nochannel';
  if (!button.dunmarHooked) {
    button.dunmarHooked = true;
    button.setAttribute('data-forwarded', '');
    button.addEventListener('click', function() {
      var input = document.getElementById('theID') || document.getElementById('theRowIndx');
      window.dunmarForward.My_Default_Method(input ? String(input.value) : '');
    });
  }
  return 'hooked';
})()
)JS";

} // namespace

clsForward::clsForward(QObject* parent) : QObject(parent)
{
    Class_Initialize();
}

void clsForward::Class_Initialize()
{
    m_enabled = false;
}

void clsForward::Set_Destination(QObject* target, const QString& methodName)
{
    // The two kinds of destination exclude each other: setting one clears the other, since
    // My_Default_Method looks at the function first.
    m_target = target;
    m_methodName = methodName;
    m_handler = nullptr;
    m_enabled = true;
}

void clsForward::Set_Destination(Handler handler)
{
    m_target = nullptr;
    m_methodName.clear();
    m_handler = std::move(handler);
    m_enabled = true;
}

bool clsForward::My_Default_Method(const QString& value)
{
    if (!m_enabled)
        return false;
    // Stored before the call, because a destination without parameters fetches the text through
    // value().
    m_value = value;
    if (m_handler) {
        m_handler(value);
        return true;
    }
    if (!m_target || m_methodName.isEmpty())
        return false;
    const QMetaObject* meta = m_target->metaObject();
    const QByteArray name = m_methodName.toLatin1();
    // The form that takes the text wins when a target has both. The call is direct, so the
    // destination has finished when this returns.
    if (meta->indexOfMethod(QMetaObject::normalizedSignature(name + "(QString)")) >= 0)
        return QMetaObject::invokeMethod(m_target, name.constData(), Qt::DirectConnection,
                                         Q_ARG(QString, value));
    if (meta->indexOfMethod(name + "()") >= 0)
        return QMetaObject::invokeMethod(m_target, name.constData(), Qt::DirectConnection);
    return false;
}

void clsForward::attach(QWebEnginePage* page)
{
    if (!page || page == m_page)
        return;
    m_page = page;
    // The channel and its registration are made once and reused when another page is attached.
    if (!m_channel) {
        m_channel = new QWebChannel(this);
        m_channel->registerObject(QLatin1String(kBridgeName), this);
    }
    page->setWebChannel(m_channel, kWorld);
    QWebEngineScript script;
    script.setName(QStringLiteral("dunmarForwardChannel"));
    script.setSourceCode(channelScript());
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(kWorld);
    script.setRunsOnSubFrames(false);
    page->scripts().insert(script);
}

void clsForward::hookButton(const platform::Lifetime& owner, std::function<void(bool)> done)
{
    if (!m_page) {
        if (done)
            done(false);
        return;
    }
    // Only 'hooked' counts as success. Asking again about a hooked button also answers 'hooked'
    // but adds no second listener, so one click is not forwarded twice.
    platform::runPageScriptInWorld(m_page, kWorld, QString::fromLatin1(kHookScript), owner,
                                   [done](const QVariant& result) {
                                       if (done)
                                           done(result.toString() == QLatin1String("hooked"));
                                   });
}
