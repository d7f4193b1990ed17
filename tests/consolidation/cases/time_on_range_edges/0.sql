-- Dates stored with a time part count on their day: the reset line and a payment at midnight of
-- the period's last day, a sale late on the day before the period (in the opening balance).
INSERT INTO Defaults (Password, Credit) VALUES (NULL, -100);
INSERT INTO category (id, category) VALUES ('+1', 'מכירות'), ('-1', 'שכר');
INSERT INTO dunmar (kind, date, confirm, detail, "in", out, TypeNum, zee, memo, relate, IndTzefi) VALUES
    ('+1', '2024-06-09 23:59:59', ' ', 'מכירה', 500, 0, 1, ' ', 'ללא צבע', 0, 0),
    ('+1', '2024-06-10 00:00:00', ' ', 'מכירה', 60, 0, 1, ' ', 'ללא צבע', 0, 0),
    ('-1', '2024-06-11 00:00:00', ' ', 'שכר', 0, 150, 1, ' ', 'ללא צבע', 0, 0),
    ('+1', '2024-06-11 00:00:00', ' ', 'איפוס', 0, 0, 1, 'ZZZZZZZZZZ', 'ללא צבע', 0, 0),
    ('+1', '2024-06-12', ' ', 'מכירה', 999, 0, 1, ' ', 'ללא צבע', 0, 0);
