-- Weeks from a Wednesday: the first week is headed by that day, a Saturday line falls in it.
INSERT INTO Defaults (Password, Credit, isAuto, iBank, AccountNum, NDays) VALUES (NULL, 0, 1, 0, ' ', 30);
INSERT INTO category (id, category) VALUES ('+0', 'הכנסה'), ('-0', 'הוצאה');
INSERT INTO dunmar (kind, date, confirm, detail, "in", out, TypeNum, zee, memo, relate, IndTzefi) VALUES
    ('+0', '2022-01-03', ' ', ' ', 40, 0, NULL, ' ', ' ', 0, 0),
    ('+0', '2022-01-08', ' ', ' ', 300, 0, NULL, 'ZZZZZZZZZZ', ' ', 0, 0),
    ('-0', '2022-01-09', ' ', ' ', 0, 1234.4, NULL, ' ', ' ', 0, 0),
    ('-0', '2022-01-20', ' ', ' ', 0, 5, NULL, ' ', ' ', 0, 0);
