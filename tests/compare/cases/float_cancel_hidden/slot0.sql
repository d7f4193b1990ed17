-- Amounts that cancel only up to the float error (0.1 + 0.2 out, 0.3 in) did not move: the kind
-- and its type start hidden, with no difference.
INSERT INTO Defaults (Password, Credit, isAuto, iBank, AccountNum, NDays) VALUES (NULL, 0, 1, 0, ' ', 30);
INSERT INTO category (id, category) VALUES ('+0', 'הכנסה'), ('+1', 'מכירות'), ('-0', 'הוצאה'), ('-1', 'עמלות');
INSERT INTO TypesCategories (CategoryNum, CategoryName, InOut) VALUES (1, 'הכנסות', 1), (2, 'הוצאות', 2);
INSERT INTO Types (TypeNum, TypeName, CategoryNum) VALUES (1, 'העברה', 1), (2, 'הוראת קבע', 2);
INSERT INTO dunmar (kind, date, confirm, detail, "in", out, TypeNum, zee, memo, relate, IndTzefi) VALUES
    ('+1', '2024-05-01', ' ', ' ', 250, 0, 1, ' ', ' ', 0, 0),
    ('-1', '2024-05-03', ' ', ' ', 0, 0.1, 2, ' ', ' ', 0, 0),
    ('-1', '2024-05-04', ' ', ' ', 0, 0.2, 2, ' ', ' ', 0, 0),
    ('-1', '2024-05-05', ' ', ' ', 0.3, 0, 2, ' ', ' ', 0, 0),
    ('+1', '2024-06-06', ' ', ' ', 50, 0, 1, ' ', ' ', 0, 0);
