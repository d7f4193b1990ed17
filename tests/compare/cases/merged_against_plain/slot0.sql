-- A merged file against a plain one with the same lines: each slot converts by its own
-- file's factors, its opening balance too.
INSERT INTO Defaults (Password, Credit, isAuto, iBank, AccountNum, NDays) VALUES (NULL, 0, 1, 0, ' ', 30);
INSERT INTO category (id, category) VALUES ('+0', 'הכנסה'), ('-0', 'הוצאה');
INSERT INTO TypesCategories (CategoryNum, CategoryName, InOut) VALUES (1, 'הכנסות', 1), (2, 'הוצאות', 2);
INSERT INTO Types (TypeNum, TypeName, CategoryNum) VALUES (1, 'העברה', 1), (2, 'שיק', 2);
INSERT INTO mergedBanks ("index", fileName, conv) VALUES (0, 'a', 0), (1, 'b', 4), (2, 'c', -2);
INSERT INTO dunmar (kind, date, confirm, detail, "in", out, TypeNum, zee, memo, relate, IndTzefi) VALUES
    ('+0', '2022-01-01', ' ', ' ', 100, 0, 1, '1', ' ', 0, 0),
    ('+0', '2022-01-02', ' ', ' ', 10, 0, 1, '0', ' ', 0, 0),
    ('+0', '2022-01-03', ' ', ' ', 10, 0, 1, '1', ' ', 0, 0),
    ('-0', '2022-01-04', ' ', ' ', 0, 30, 2, '2', ' ', 0, 0);
