-- Type categories on the expense side only (InOut 0 counts as an expense category): the type
-- page still has both side rows, and a line of an unknown type counts in the kind page's rows only
-- while both pages' balances hold it.
INSERT INTO Defaults (Password, Credit, isAuto, iBank, AccountNum, NDays) VALUES (NULL, -100, 1, 0, ' ', 30);
INSERT INTO category (id, category) VALUES ('+0', 'הכנסה'), ('-0', 'הוצאה'), ('-1', 'ספקים');
INSERT INTO TypesCategories (CategoryNum, CategoryName, InOut) VALUES (5, 'ספקים', 0), (6, 'קבועות', 2), (7, 'ריקה', 2);
INSERT INTO Types (TypeNum, TypeName, CategoryNum) VALUES (1, 'צ''ק', 5), (2, 'הוראת קבע', 6);
INSERT INTO dunmar (kind, date, confirm, detail, "in", out, TypeNum, zee, memo, relate, IndTzefi) VALUES
    ('-1', '2024-01-05', ' ', ' ', 0, 300, 1, ' ', ' ', 0, 0),
    ('-0', '2024-02-05', ' ', ' ', 0, 120, 2, ' ', ' ', 0, 0),
    ('+0', '2024-02-06', ' ', ' ', 80, 0, 9, 'ZZZZZZZZZZ', ' ', 0, 0);
