-- A one-day period; the credit is empty (read as 0) and the reset line lies before the period.
INSERT INTO Defaults (Password, Credit) VALUES (NULL, NULL);
INSERT INTO category (id, category) VALUES ('+1', 'מכירות'), ('-1', 'שכר');
INSERT INTO dunmar (kind, date, confirm, detail, "in", out, TypeNum, zee, memo, relate, IndTzefi) VALUES
    ('+1', '2024-06-01', ' ', 'איפוס', 40, 0, 1, 'ZZZZZZZZZZ', 'ללא צבע', 0, 0),
    ('+1', '2024-06-15', ' ', 'מכירה', 60, 0, 1, ' ', 'ללא צבע', 0, 0),
    ('-1', '2024-06-15', ' ', 'שכר', 0, 150, 1, ' ', 'ללא צבע', 0, 0);
