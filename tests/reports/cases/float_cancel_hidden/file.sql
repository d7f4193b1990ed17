-- Amounts that cancel only up to the float error (0.1 + 0.2 out, 0.3 in) total 0: the kind and
-- the type start hidden like any row that did not move.
INSERT INTO Defaults (Password, Credit, isAuto, iBank, AccountNum, NDays) VALUES (NULL, 0, 1, 0, ' ', 30);
INSERT INTO category (id, category) VALUES ('+0', 'הכנסה לא מסווגת'), ('+1', 'מכירות'), ('-0', 'הוצאה לא מסווגת'), ('-1', 'עמלות');
INSERT INTO TypesCategories (CategoryNum, CategoryName, InOut) VALUES (1, 'הכנסות', 1), (2, 'הוצאות', 2);
INSERT INTO Types (TypeNum, TypeName, CategoryNum) VALUES (1, 'העברה', 1), (2, 'הוראת קבע', 2);
INSERT INTO dunmar (kind, date, confirm, detail, "in", out, TypeNum, zee, memo, relate, IndTzefi) VALUES
    ('+1', '2024-05-01', ' ', ' ', 250, 0, 1, ' ', ' ', 0, 0),
    ('-1', '2024-05-03', ' ', ' ', 0, 0.1, 2, ' ', ' ', 0, 0),
    ('-1', '2024-05-04', ' ', ' ', 0, 0.2, 2, ' ', ' ', 0, 0),
    ('-1', '2024-05-05', ' ', ' ', 0.3, 0, 2, ' ', ' ', 0, 0),
    ('+1', '2024-05-06', ' ', ' ', 50, 0, 1, ' ', ' ', 0, 0);
