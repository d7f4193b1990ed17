-- Both slots on one file over its whole range: every difference 0.
-- The first file of the comparison tests: 30 kinds, two types; the first line is the reset line.
INSERT INTO Defaults (Password, Credit, isAuto, iBank, AccountNum, NDays) VALUES (NULL, -500, 1, 0, ' ', 30);
INSERT INTO category (id, category) VALUES
    ('+0', 'הכנסה 0'),
    ('+1', 'הכנסה 1'),
    ('+2', 'הכנסה 2'),
    ('+3', 'הכנסה 3'),
    ('+4', 'הכנסה 4'),
    ('+5', 'הכנסה 5'),
    ('+6', 'הכנסה 6'),
    ('+7', 'הכנסה 7'),
    ('+8', 'הכנסה 8'),
    ('+9', 'הכנסה 9'),
    ('+10', 'הכנסה 10'),
    ('+11', 'הכנסה 11'),
    ('+12', 'הכנסה 12'),
    ('+13', 'הכנסה 13'),
    ('+14', 'הכנסה 14'),
    ('-0', 'הוצאה 0'),
    ('-1', 'הוצאה 1'),
    ('-2', 'הוצאה 2'),
    ('-3', 'הוצאה 3'),
    ('-4', 'הוצאה 4'),
    ('-5', 'הוצאה 5'),
    ('-6', 'הוצאה 6'),
    ('-7', 'הוצאה 7'),
    ('-8', 'הוצאה 8'),
    ('-9', 'הוצאה 9'),
    ('-10', 'הוצאה 10'),
    ('-11', 'הוצאה 11'),
    ('-12', 'הוצאה 12'),
    ('-13', 'הוצאה 13'),
    ('-14', 'הוצאה 14');
INSERT INTO invoiceCategs (kind, date, confirm, detail, "in", out, TypeNum, zee, memo, relate, IndTzefi)
VALUES ('+1', '2024-01-01', ' ', ' ', 0, 0, 1, ' ', ' ', 0, 0);
INSERT INTO TypesCategories (CategoryNum, CategoryName, InOut) VALUES (1, 'הכנסות', 1), (2, 'הוצאות', 2);
INSERT INTO Types (TypeNum, TypeName, CategoryNum) VALUES (1, 'העברה', 1), (2, 'צ''ק', 2);
INSERT INTO dunmar (kind, date, confirm, detail, "in", out, TypeNum, zee, memo, relate, IndTzefi) VALUES
    ('+0', '2024-01-01', ' ', ' ', 1000, 0, 1, 'ZZZZZZZZZZ', ' ', 0, 0),
    ('-1', '2024-01-10', ' ', ' ', 0, 200, 2, ' ', ' ', 0, 0),
    ('-3', '2024-01-15', ' ', ' ', 0, 100, 2, ' ', ' ', 0, 0),
    ('+1', '2024-02-01', ' ', ' ', 40, 0, 1, ' ', ' ', 0, 0),
    ('+2', '2024-03-31', ' ', ' ', 500, 0, 1, ' ', ' ', 0, 0);
