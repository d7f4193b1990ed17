-- Halves of an agora of both signs, each line in its own whole agorot: 0.005 in before the period
-- (0.01), 0.625 in on the 10th (0.63), -0.625 out on the 11th (-0.63: the balance rises by 0.63)
-- and 1,000.005 out on the 12th (1,000.01).
INSERT INTO Defaults (Password, Credit) VALUES (NULL, 0);
INSERT INTO category (id, category) VALUES ('+1', 'מכירות'), ('-1', 'ספקים');
INSERT INTO dunmar (kind, date, confirm, detail, "in", out, TypeNum, zee, memo, relate, IndTzefi) VALUES
    ('+1', '2024-02-01', ' ', 'פתיחה', 0.005, 0, 1, ' ', 'ללא צבע', 0, 0),
    ('+1', '2024-02-10', ' ', 'מכירה', 0.625, 0, 1, ' ', 'ללא צבע', 0, 0),
    ('-1', '2024-02-11', ' ', 'החזר', 0, -0.625, 1, ' ', 'ללא צבע', 0, 0),
    ('-1', '2024-02-12', ' ', 'ספק', 0, 1000.005, 1, ' ', 'ללא צבע', 0, 0);
