-- The tables of a cash-flow file (.cfx). The program never creates these tables: cfxtool and the
-- test fixtures build files from this schema, then run their own SQL to fill them.
--
-- Conventions of the file:
--   * `id` of the lines table is an auto-number (INTEGER PRIMARY KEY AUTOINCREMENT).
--   * Dates are ISO text 'YYYY-MM-DD'; a Null or unparsable date is a damaged date.
--   * Amounts are REAL; text in an amount field is a damaged amount.
--   * Yes/no fields are INTEGER: 0 false, any other value true.
--   * Empty texts (reference, detail) are stored as one blank.
-- The schema inserts no rows: a fixture inserts the one row of `Defaults` and of `invoiceCategs`
-- itself. To model an older file a fixture may drop a table or an optional `Defaults` field
-- (ALTER TABLE Defaults DROP COLUMN NDays).

-- The lines table. `zee` holds 'ZZZZZZZZZZ' on the reset line, 'coord0'..'coord9' during
-- coordination, the source file's number in a merged file, or one blank.
-- `memo` holds the line's colour name; `relate` is 0, -1 or 99.
CREATE TABLE dunmar (
    id              INTEGER PRIMARY KEY AUTOINCREMENT,
    kind            TEXT,
    date            TEXT,
    confirm         TEXT,
    detail          TEXT,
    "in"            REAL,
    out             REAL,
    TypeNum         INTEGER,
    zee             TEXT,
    memo            TEXT,
    relate          INTEGER,
    IndTzefi        INTEGER,
    ConstantLineNum INTEGER
);

-- The settings of the file: one row. `isAuto`, `iBank`, `AccountNum` and `NDays` are optional
-- in older files; the program adds them when it needs them.
CREATE TABLE Defaults (
    Password   TEXT,
    Credit     REAL,
    isAuto     INTEGER,
    iBank      INTEGER,
    AccountNum CHARACTER(50),
    NDays      INTEGER
);

-- The kinds: "+N" income, "-N" expense.
CREATE TABLE category (
    id       TEXT,
    category TEXT
);

CREATE TABLE Types (
    TypeNum     INTEGER,
    TypeName    TEXT,
    CategoryNum INTEGER
);

-- InOut 1: an income category; any other value: an expense category.
CREATE TABLE TypesCategories (
    CategoryNum  INTEGER,
    CategoryName TEXT,
    InOut        INTEGER
);

-- One row; `detail` holds the comma-separated kind ids of open invoices, or one blank. The
-- program creates this table from a line of `dunmar` when a file lacks it, so it carries the
-- fields of a line.
CREATE TABLE invoiceCategs (
    id              INTEGER PRIMARY KEY AUTOINCREMENT,
    kind            TEXT,
    date            TEXT,
    confirm         TEXT,
    detail          TEXT,
    "in"            REAL,
    out             REAL,
    TypeNum         INTEGER,
    zee             TEXT,
    memo            TEXT,
    relate          INTEGER,
    IndTzefi        INTEGER,
    ConstantLineNum INTEGER
);

-- The saved recurring transactions.
CREATE TABLE ConstantLines (
    ConstantLineNum INTEGER PRIMARY KEY AUTOINCREMENT,
    KIND            TEXT,
    FDate           TEXT,
    TDate           TEXT,
    Steps           TEXT,
    CONFIRM         TEXT,
    DETAIL          TEXT,
    "IN"            REAL,
    OUT             REAL,
    Percent         REAL,
    TypeNum         INTEGER,
    IndTzefi        INTEGER
);

-- Rows only in a merged file: one per source file; the lines of source file i carry i in `zee`.
-- conv: 0 none, above 0 multiplies, below 0 divides by its absolute value.
CREATE TABLE mergedBanks (
    "index"  INTEGER,
    fileName TEXT,
    conv     REAL
);
