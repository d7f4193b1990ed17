-- Dates stored with a time part count on their day: the lines at midnight of each period's last
-- day are in the comparison and in its balance, the one late on the day before a period is in
-- its opening balance.
INSERT INTO Defaults (Password, Credit, isAuto, iBank, AccountNum, NDays) VALUES (NULL, 0, 1, 0, ' ', 30);
INSERT INTO category (id, category) VALUES ('+0', 'הכנסה'), ('+1', 'מכירות'), ('-0', 'הוצאה'), ('-1', 'ספקים');
INSERT INTO TypesCategories (CategoryNum, CategoryName, InOut) VALUES (1, 'הכנסות', 1), (2, 'הוצאות', 2);
INSERT INTO Types (TypeNum, TypeName, CategoryNum) VALUES (1, 'העברה', 1), (2, 'שיק', 2);
INSERT INTO dunmar (kind, date, confirm, detail, "in", out, TypeNum, zee, memo, relate, IndTzefi) VALUES
    ('+1', '2024-01-15', ' ', ' ', 7000, 0, 1, ' ', ' ', 0, 0),
    ('-1', '2024-01-31 23:59:59', ' ', ' ', 0, 45, 2, ' ', ' ', 0, 0),
    ('+1', '2024-02-01 00:00:00', ' ', ' ', 314, 0, 1, ' ', ' ', 0, 0),
    ('-1', '2024-02-29 00:00:00', ' ', ' ', 0, 55, 2, ' ', ' ', 0, 0),
    ('-1', '2024-03-10', ' ', ' ', 0, 20, 2, ' ', ' ', 0, 0),
    ('+1', '2024-03-31 12:30', ' ', ' ', 66, 0, 1, ' ', ' ', 0, 0),
    ('+1', '2024-04-02', ' ', ' ', 999, 0, 1, ' ', ' ', 0, 0);
