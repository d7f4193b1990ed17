-- A month report from the middle of March: lines of early March fall into the opening balance,
-- a +100/-100 pair cancels out, an expense line carries an income, one line has no type (it
-- counts in no type row, but moves the type page's balance as it moves the kind page's).
INSERT INTO Defaults (Password, Credit, isAuto, iBank, AccountNum, NDays) VALUES (NULL, -5000, 1, 0, ' ', 30);
INSERT INTO category (id, category) VALUES
    ('+0', 'הכנסה לא מסווגת'), ('+1', 'מכירות'), ('+2', '<b>x</b>'),
    ('-0', 'הוצאה לא מסווגת'), ('-1', 'שכר'), ('-2', 'שכירות');
INSERT INTO TypesCategories (CategoryNum, CategoryName, InOut) VALUES (1, 'הכנסות', 1), (2, 'הוצאות', 2);
INSERT INTO Types (TypeNum, TypeName, CategoryNum) VALUES (1, 'העברה', 1), (2, 'צ''ק', 2), (3, 'מזומן', 1);
INSERT INTO dunmar (kind, date, confirm, detail, "in", out, TypeNum, zee, memo, relate, IndTzefi) VALUES
    ('+1', '2022-02-10', ' ', ' ', 1000, 0, 1, ' ', ' ', 0, 0),
    ('-1', '2022-03-14', ' ', ' ', 0, 200, 2, ' ', ' ', 0, 0),
    ('+1', '2022-03-20', ' ', ' ', 5000, 0, 1, 'ZZZZZZZZZZ', ' ', 0, 0),
    ('+2', '2022-03-25', ' ', ' ', 100, 0, 3, ' ', ' ', 0, 0),
    ('+2', '2022-04-05', ' ', ' ', 0, 100, 3, ' ', ' ', 0, 0),
    ('-1', '2022-04-10', ' ', ' ', 0, 3000, 2, ' ', ' ', 0, 0),
    ('-1', '2022-05-02', ' ', ' ', 50, 0, 2, ' ', ' ', 0, 0),
    ('-2', '2022-05-20', ' ', ' ', 0, 700, NULL, ' ', ' ', 0, 0),
    ('+1', '2022-06-03', ' ', ' ', 999, 0, 1, ' ', ' ', 0, 0);
