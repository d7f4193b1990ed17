-- One file, two periods: +100 in the first and -100 in the second still shows the kind;
-- a line of a kind the file lacks counts in the unclassified row of its side.
INSERT INTO Defaults (Password, Credit, isAuto, iBank, AccountNum, NDays) VALUES (NULL, 0, 1, 0, ' ', 30);
INSERT INTO category (id, category) VALUES ('+0', 'הכנסה'), ('+1', '<b>מכירות</b>'), ('-0', 'הוצאה'), ('-1', 'שכר');
INSERT INTO TypesCategories (CategoryNum, CategoryName, InOut) VALUES (1, 'הכנסות', 1), (2, 'הוצאות', 2);
INSERT INTO Types (TypeNum, TypeName, CategoryNum) VALUES (1, 'העברה', 1), (2, 'שיק', 2), (3, 'מזומן', 1);
INSERT INTO dunmar (kind, date, confirm, detail, "in", out, TypeNum, zee, memo, relate, IndTzefi) VALUES
    ('+0', '2023-01-01', ' ', ' ', 10, 0, 1, ' ', ' ', 0, 0),
    ('+1', '2023-02-01', ' ', ' ', 100, 0, 3, ' ', ' ', 0, 0),
    ('-1', '2023-02-10', ' ', ' ', 0, 300, 2, ' ', ' ', 0, 0),
    ('+1', '2023-05-01', ' ', ' ', 0, 100, 3, ' ', ' ', 0, 0),
    ('-7', '2023-05-05', ' ', ' ', 0, 55, 2, ' ', ' ', 0, 0),
    ('-1', '2023-05-10', ' ', ' ', 0, 250, 2, ' ', ' ', 0, 0),
    ('+0', '2023-06-30', ' ', ' ', 1, 0, 1, ' ', ' ', 0, 0);
