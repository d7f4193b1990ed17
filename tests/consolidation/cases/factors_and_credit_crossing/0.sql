-- Lines only before the period: every day shows the opening balance.
INSERT INTO Defaults (Password, Credit) VALUES (NULL, 1000);
INSERT INTO category (id, category) VALUES ('+1', 'מכירות'), ('-1', 'שכר');
INSERT INTO dunmar (kind, date, confirm, detail, "in", out, TypeNum, zee, memo, relate, IndTzefi) VALUES
    ('+1', '2024-02-10', ' ', 'מכירה', 500, 0, 1, ' ', 'ללא צבע', 0, 0),
    ('-1', '2024-02-20', ' ', 'שכר', 0, 200, 1, ' ', 'ללא צבע', 0, 0),
    ('+1', '2024-03-09', ' ', 'אחרי התקופה', 999, 0, 1, ' ', 'ללא צבע', 0, 0);
