-- Lines without a type move the type page's balances as they move the kind page's: 1,000.25 out
-- and 0.75 in without a type in February. Sums that land on a half or on zero only up to the
-- float error: 15,752.42 in against 196.50 + 16,602.42 out on one day is -1,046.50, shown
-- 1,047-; 0.30 in against 0.10 + 0.20 out on one day is 0, shown without a minus; the opening
-- balance 700.50 shows 701 and the balance -1,595.50 shows 1,596-.
INSERT INTO Defaults (Password, Credit, isAuto, iBank, AccountNum, NDays) VALUES (NULL, -5000, 1, 0, ' ', 30);
INSERT INTO category (id, category) VALUES
    ('+0', 'הכנסה לא מסווגת'), ('+1', 'מכירות'), ('+2', 'ריבית'),
    ('-0', 'הוצאה לא מסווגת'), ('-1', 'ספקים');
INSERT INTO TypesCategories (CategoryNum, CategoryName, InOut) VALUES (1, 'תקבולים', 1), (2, 'תשלומים', 2);
INSERT INTO Types (TypeNum, TypeName, CategoryNum) VALUES (1, 'העברה', 1), (2, 'צ''ק', 2);
INSERT INTO dunmar (kind, date, confirm, detail, "in", out, TypeNum, zee, memo, relate, IndTzefi) VALUES
    ('+1', '2024-01-10', ' ', ' ', 1000.50, 0, 1, ' ', ' ', 0, 0),
    ('-1', '2024-01-20', ' ', ' ', 0, 300, NULL, ' ', ' ', 0, 0),
    ('+1', '2024-02-05', ' ', ' ', 15752.42, 0, 1, ' ', ' ', 0, 0),
    ('+1', '2024-02-05', ' ', ' ', 0, 196.50, 1, ' ', ' ', 0, 0),
    ('+1', '2024-02-05', ' ', ' ', 0, 16602.42, 1, ' ', ' ', 0, 0),
    ('-1', '2024-02-08', ' ', ' ', 0, 250, 2, ' ', ' ', 0, 0),
    ('-1', '2024-02-15', ' ', ' ', 0, 1000.25, NULL, ' ', ' ', 0, 0),
    ('+2', '2024-02-20', ' ', ' ', 0.75, 0, NULL, ' ', ' ', 0, 0),
    ('+2', '2024-03-07', ' ', ' ', 0.30, 0, 1, ' ', ' ', 0, 0),
    ('+2', '2024-03-07', ' ', ' ', 0, 0.10, 1, ' ', ' ', 0, 0),
    ('+2', '2024-03-07', ' ', ' ', 0, 0.20, 1, ' ', ' ', 0, 0),
    ('+1', '2024-04-02', ' ', ' ', 80, 0, 1, ' ', ' ', 0, 0);
