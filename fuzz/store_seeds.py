"""Writes seed store files for fuzz_store into the folder given as the only argument.

Small pages keep the seeds small, so the fuzzer's mutations land on the parts that matter: the
header, the schema and the rows. Run with Debian's /usr/bin/python3 (scripts/fuzz does).
"""
import os
import sqlite3
import sys

APPLICATION_ID = 0x53504B56  # "SPKV", as the store writes it
GOOD_TABLE = "CREATE TABLE store (key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL)"


def build(path, statements, page_size=512, wal=False):
    if os.path.exists(path):
        os.remove(path)
    db = sqlite3.connect(path, isolation_level=None)
    db.execute(f"PRAGMA page_size = {page_size}")
    db.execute(f"PRAGMA application_id = {APPLICATION_ID}")
    if wal:
        db.execute("PRAGMA journal_mode = WAL")
    for sql, *params in statements:
        db.execute(sql, *params)
    if wal:
        db.execute("PRAGMA wal_checkpoint(TRUNCATE)")
    db.close()
    for suffix in ("-wal", "-shm", "-journal"):
        if os.path.exists(path + suffix):
            os.remove(path + suffix)


def rows(pairs):
    return [("INSERT INTO store (key, value) VALUES (?, ?)", pair) for pair in pairs]


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    progress = [("levelMax", "12"), ("coins", "340"), ("music", "true"), ("sound", "0"), ("teach.1", "false")]
    build(os.path.join(out, "fresh.sqlite"), [(GOOD_TABLE,)])
    build(os.path.join(out, "progress.sqlite"), [(GOOD_TABLE,)] + rows(progress))
    build(os.path.join(out, "wal.sqlite"), [(GOOD_TABLE,)] + rows(progress), page_size=1024, wal=True)
    # Accepted layout without NOT NULL: values an edited file may hold.
    build(os.path.join(out, "odd_values.sqlite"), [
        ("CREATE TABLE store (key TEXT PRIMARY KEY, value TEXT)",),
        ("INSERT INTO store VALUES ('a', NULL)",),
        ("INSERT INTO store VALUES ('bad key', '1')",),
        ("INSERT INTO store VALUES ('big', '99999999999')",),
        ("INSERT INTO store VALUES ('blob', x'00ff00')",),
        ("INSERT INTO store VALUES ('neg', '-17')",),
    ])
    build(os.path.join(out, "other_layout.sqlite"), [("CREATE TABLE store (k INTEGER, v BLOB, extra)",)])
    build(os.path.join(out, "no_store.sqlite"), [("CREATE TABLE scores (name TEXT, points INTEGER)",),
                                                 ("CREATE INDEX by_points ON scores (points)",)])
    build(os.path.join(out, "many_rows.sqlite"),
          [(GOOD_TABLE,)] + rows((f"key{i:03d}", "x" * (i % 40)) for i in range(120)))


if __name__ == "__main__":
    main()
