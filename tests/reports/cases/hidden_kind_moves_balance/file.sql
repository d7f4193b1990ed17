-- An expense kind that pays 100 in March and gets it back in April totals 0 and starts hidden;
-- March's balance still holds the 100 that went out.
INSERT INTO Defaults (Password, Credit, isAuto, iBank, AccountNum, NDays) VALUES (NULL, 0, 1, 0, ' ', 30);
INSERT INTO category (id, category) VALUES
    ('+0', 'הכנסה לא מסווגת'), ('+1', 'מכירות'),
    ('-0', 'הוצאה לא מסווגת'), ('-1', 'שכר'), ('-2', 'שכירות'), ('-3', 'חשמל'), ('-4', 'מים'),
    ('-5', 'ארנונה'), ('-6', 'ביטוח'), ('-7', 'פיקדון');
INSERT INTO dunmar (kind, date, confirm, detail, "in", out, TypeNum, zee, memo, relate, IndTzefi) VALUES
    ('+1', '2024-02-10', ' ', ' ', 4000, 0, NULL, ' ', ' ', 0, 0),
    ('+1', '2024-03-05', ' ', ' ', 14, 0, NULL, ' ', ' ', 0, 0),
    ('-7', '2024-03-10', ' ', ' ', 0, 100, NULL, ' ', ' ', 0, 0),
    ('-7', '2024-04-10', ' ', ' ', 100, 0, NULL, ' ', ' ', 0, 0),
    ('-1', '2024-04-20', ' ', ' ', 0, 500, NULL, ' ', ' ', 0, 0);
