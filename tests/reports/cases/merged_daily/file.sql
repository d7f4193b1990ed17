-- A merged file: each line's amount converted by the factor of the file its zee names
-- (-4 divides by 4, 3 multiplies, 0 leaves it); the reset line names no file and is unchanged.
INSERT INTO Defaults (Password, Credit, isAuto, iBank, AccountNum, NDays) VALUES (NULL, 0, 1, 0, ' ', 30);
INSERT INTO category (id, category) VALUES ('+0', 'הכנסה'), ('-0', 'הוצאה');
INSERT INTO mergedBanks ("index", fileName, conv) VALUES (1, 'a.cfx', -4), (2, 'b.cfx', 3), (3, 'c.cfx', 0);
INSERT INTO dunmar (kind, date, confirm, detail, "in", out, TypeNum, zee, memo, relate, IndTzefi) VALUES
    ('+0', '2023-05-01', ' ', ' ', 100, 0, NULL, '1', ' ', 0, 0),
    ('+0', '2023-05-01', ' ', ' ', 100, 0, NULL, '2', ' ', 0, 0),
    ('+0', '2023-05-01', ' ', ' ', 100, 0, NULL, '3', ' ', 0, 0),
    ('+0', '2023-05-02', ' ', ' ', 100, 0, NULL, '1', ' ', 0, 0),
    ('-0', '2023-05-02', ' ', ' ', 0, 100, NULL, '2', ' ', 0, 0),
    ('+0', '2023-05-03', ' ', ' ', 10, 0, NULL, 'ZZZZZZZZZZ', ' ', 0, 0);
