-- Multiplied by 2: an opening balance, income on the second day, an expense on the fourth that
-- crosses the credit.
INSERT INTO Defaults (Password, Credit) VALUES (NULL, 100);
INSERT INTO category (id, category) VALUES ('+1', 'מכירות'), ('-1', 'שכר');
INSERT INTO dunmar (kind, date, confirm, detail, "in", out, TypeNum, zee, memo, relate, IndTzefi) VALUES
    ('+1', '2024-02-28', ' ', 'פתיחה', 100, 0, 1, ' ', 'ללא צבע', 0, 0),
    ('+1', '2024-03-02', ' ', 'מכירה', 50, 0, 1, ' ', 'ללא צבע', 0, 0),
    ('-1', '2024-03-04', ' ', 'ספק', 0, 400, 1, ' ', 'ללא צבע', 0, 0),
    ('-1', NULL, ' ', 'ללא תאריך', 0, 7777, 1, ' ', 'ללא צבע', 0, 0);
