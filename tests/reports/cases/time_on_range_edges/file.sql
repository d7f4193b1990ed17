-- Dates stored with a time part count on their day: the line at midnight of the range's last day
-- is in the report and in its balance, the one late on the day before the range is in the
-- opening balance, the one on the first day in the first period.
INSERT INTO Defaults (Password, Credit, isAuto, iBank, AccountNum, NDays) VALUES (NULL, 0, 1, 0, ' ', 30);
INSERT INTO category (id, category) VALUES ('+0', 'הכנסה לא מסווגת'), ('+1', 'מכירות'), ('-0', 'הוצאה לא מסווגת'), ('-1', 'ספקים');
INSERT INTO TypesCategories (CategoryNum, CategoryName, InOut) VALUES (1, 'הכנסות', 1), (2, 'הוצאות', 2);
INSERT INTO Types (TypeNum, TypeName, CategoryNum) VALUES (1, 'העברה', 1), (2, 'שיק', 2);
INSERT INTO dunmar (kind, date, confirm, detail, "in", out, TypeNum, zee, memo, relate, IndTzefi) VALUES
    ('+1', '2024-01-15', ' ', ' ', 7000, 0, 1, ' ', ' ', 0, 0),
    ('-1', '2024-02-29 23:59:59', ' ', ' ', 0, 45, 2, ' ', ' ', 0, 0),
    ('+1', '2024-03-01 00:00:00', ' ', ' ', 314, 0, 1, ' ', ' ', 0, 0),
    ('-1', '2024-03-02', ' ', ' ', 0, 1, 2, ' ', ' ', 0, 0),
    ('-1', '2024-03-02 00:00:00', ' ', ' ', 0, 55, 2, ' ', ' ', 0, 0),
    ('+1', '2024-03-03', ' ', ' ', 999, 0, 1, ' ', ' ', 0, 0);
