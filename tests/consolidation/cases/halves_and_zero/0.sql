-- Sums that land on a half only up to the float error: 15,752.42 in against 196.50 + 16,602.42 out
-- on one day is -1,046.50, shown 1,047-; 0.30 in against 0.10 + 0.20 out on the next day moves
-- nothing.
INSERT INTO Defaults (Password, Credit) VALUES (NULL, 0);
INSERT INTO category (id, category) VALUES ('+1', 'מכירות'), ('-1', 'ספקים');
INSERT INTO dunmar (kind, date, confirm, detail, "in", out, TypeNum, zee, memo, relate, IndTzefi) VALUES
    ('+1', '2024-03-01', ' ', 'מכירה', 15752.42, 0, 1, ' ', 'ללא צבע', 0, 0),
    ('-1', '2024-03-01', ' ', 'ספק', 0, 196.50, 1, ' ', 'ללא צבע', 0, 0),
    ('-1', '2024-03-01', ' ', 'ספק', 0, 16602.42, 1, ' ', 'ללא צבע', 0, 0),
    ('+1', '2024-03-02', ' ', 'החזר', 0.30, 0, 1, ' ', 'ללא צבע', 0, 0),
    ('-1', '2024-03-02', ' ', 'עמלה', 0, 0.10, 1, ' ', 'ללא צבע', 0, 0),
    ('-1', '2024-03-02', ' ', 'עמלה', 0, 0.20, 1, ' ', 'ללא צבע', 0, 0);
