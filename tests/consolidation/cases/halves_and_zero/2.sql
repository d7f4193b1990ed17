-- 0.30 in against 0.10 + 0.20 out on one day: a balance of 0, shown without a minus.
INSERT INTO Defaults (Password, Credit) VALUES (NULL, 0);
INSERT INTO category (id, category) VALUES ('+1', 'מכירות'), ('-1', 'ספקים');
INSERT INTO dunmar (kind, date, confirm, detail, "in", out, TypeNum, zee, memo, relate, IndTzefi) VALUES
    ('+1', '2024-03-01', ' ', 'החזר', 0.30, 0, 1, ' ', 'ללא צבע', 0, 0),
    ('-1', '2024-03-01', ' ', 'עמלה', 0, 0.10, 1, ' ', 'ללא צבע', 0, 0),
    ('-1', '2024-03-01', ' ', 'עמלה', 0, 0.20, 1, ' ', 'ללא צבע', 0, 0);
