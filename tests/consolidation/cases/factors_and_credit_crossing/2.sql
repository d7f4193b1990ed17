-- Divided by 3.5: income on the first day, the reset line on the third day.
INSERT INTO Defaults (Password, Credit) VALUES (NULL, 350);
INSERT INTO category (id, category) VALUES ('+1', 'מכירות'), ('-1', 'שכר');
INSERT INTO dunmar (kind, date, confirm, detail, "in", out, TypeNum, zee, memo, relate, IndTzefi) VALUES
    ('+1', '2024-03-01', ' ', 'מכירה', 700, 0, 1, ' ', 'ללא צבע', 0, 0),
    ('+1', '2024-03-03', ' ', 'איפוס', 35, 0, 1, 'ZZZZZZZZZZ', 'ללא צבע', 0, 0);
