-- Multiplied by 2: an opening balance of 500.25 (1,000.50), 0.10 + 0.20 out on the first day and
-- 0.30 back on the second: the balance is 1,000.50 again, shown 1,001.
INSERT INTO Defaults (Password, Credit) VALUES (NULL, -1000);
INSERT INTO category (id, category) VALUES ('+1', 'מכירות'), ('-1', 'ספקים');
INSERT INTO dunmar (kind, date, confirm, detail, "in", out, TypeNum, zee, memo, relate, IndTzefi) VALUES
    ('+1', '2024-02-20', ' ', 'פתיחה', 500.25, 0, 1, ' ', 'ללא צבע', 0, 0),
    ('-1', '2024-03-01', ' ', 'עמלה', 0, 0.10, 1, ' ', 'ללא צבע', 0, 0),
    ('-1', '2024-03-01', ' ', 'עמלה', 0, 0.20, 1, ' ', 'ללא צבע', 0, 0),
    ('+1', '2024-03-02', ' ', 'החזר', 0.30, 0, 1, ' ', 'ללא צבע', 0, 0);
