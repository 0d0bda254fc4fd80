#!/usr/bin/env python3
"""Backup and restore of kelumo-server's database, read the way the server reads --db.

  kelumo_backup.py backup  DB BACKUP_FILE
  kelumo_backup.py restore BACKUP_FILE DB

DB is what the server is given with --db: a SQLite file path, or a postgresql:// (postgres://)
address, optionally with ?host=/socket/folder and ?schema=name.

SQLite: SQLite's online backup API copies one consistent snapshot of the database while the server
keeps writing (the server runs in WAL mode: the copy's read transaction does not stop its writers).
PostgreSQL: pg_dump -Fc (one snapshot, taken in a single repeatable-read transaction), pg_restore.

Operator-given paths and addresses are only ever passed as arguments (no shell, no SQL text built
from them); the password of an address goes to pg_dump/pg_restore through PGPASSWORD, never on
their command line where any local user could read it.
"""
import os
import sqlite3
import subprocess
import sys
import urllib.parse


def fail(message):
    print(f"kelumo-backup : {message}", file=sys.stderr)
    sys.exit(1)


def is_postgres(spec):
    return spec.startswith("postgresql://") or spec.startswith("postgres://")


def libpq_address(spec):
    """The server's address as libpq takes it: `schema` is the server's own parameter (it is
    handed to pg_dump as --schema instead) and the password travels in the environment."""
    url = urllib.parse.urlsplit(spec)
    query = urllib.parse.parse_qsl(url.query, keep_blank_values=True)
    schema = next((v for k, v in query if k == "schema"), "")
    if schema and not all(c.isalnum() or c == "_" for c in schema):
        fail("nom de schéma invalide (lettres, chiffres et _ seulement)")
    query = [(k, v) for k, v in query if k != "schema"]
    password = urllib.parse.unquote(url.password) if url.password is not None else None
    netloc = url.hostname or ""
    if url.hostname and ":" in url.hostname:
        netloc = f"[{url.hostname}]"
    if url.port:
        netloc += f":{url.port}"
    if url.username:
        netloc = f"{url.username}@{netloc}"
    if not url.path.strip("/"):
        fail("nom de base PostgreSQL manquant")
    address = urllib.parse.urlunsplit(
        ("postgresql", netloc, url.path, urllib.parse.urlencode(query), ""))
    env = dict(os.environ)
    if password is not None:
        env["PGPASSWORD"] = password
    return address, schema, env


def run(argv, env):
    result = subprocess.run(argv, env=env)
    if result.returncode != 0:
        fail(f"{argv[0]} a échoué (code {result.returncode})")


def sqlite_copy(source, target):
    # The backup API copies the pages of one read transaction: a consistent copy whatever the
    # server commits meanwhile. All pages in one step, so no restart is needed on a busy file.
    src = sqlite3.connect(f"file:{urllib.parse.quote(os.path.abspath(source))}?mode=ro",
                          uri=True, timeout=30)
    try:
        dst = sqlite3.connect(target)
        try:
            src.backup(dst)
            # The copy is one self-contained file: no -wal beside it to keep with it (the
            # server turns WAL on again when it opens the restored database).
            dst.execute("PRAGMA journal_mode=DELETE").fetchone()
            check = dst.execute("PRAGMA integrity_check").fetchone()[0]
            if check != "ok":
                fail(f"copie incohérente : {check}")
        finally:
            dst.close()
    finally:
        src.close()


def refuse_existing(path):
    if os.path.lexists(path):
        fail(f"{path} existe déjà : choisissez un fichier nouveau")


def backup(spec, out):
    refuse_existing(out)
    if is_postgres(spec):
        address, schema, env = libpq_address(spec)
        argv = ["pg_dump", "--format=custom", "--no-owner", f"--file={out}"]
        if schema:
            argv.append(f"--schema={schema}")
        run(argv + [f"--dbname={address}"], env)
    else:
        if not os.path.isfile(spec):
            fail(f"base SQLite introuvable : {spec}")
        try:
            sqlite_copy(spec, out)
        except sqlite3.Error as e:
            if os.path.exists(out):
                os.remove(out)
            fail(f"sauvegarde SQLite impossible : {e}")
    print(f"Sauvegarde écrite dans {out}")


def restore(backup_file, spec):
    if not os.path.isfile(backup_file):
        fail(f"sauvegarde introuvable : {backup_file}")
    if is_postgres(spec):
        # Into a fresh database (or one without the saved schema): the saved schema keeps its name.
        address, _schema, env = libpq_address(spec)
        run(["pg_restore", "--no-owner", "--exit-on-error", "--single-transaction",
             f"--dbname={address}", backup_file], env)
    else:
        # Never over a database in use: the server is stopped and the file put in place.
        refuse_existing(spec)
        try:
            sqlite_copy(backup_file, spec)
        except sqlite3.Error as e:
            if os.path.exists(spec):
                os.remove(spec)
            fail(f"restauration SQLite impossible : {e}")
    print(f"Base restaurée : {spec}")


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in ("backup", "restore"):
        fail("usage : backup DB FICHIER | restore FICHIER DB")
    if sys.argv[1] == "backup":
        backup(sys.argv[2], sys.argv[3])
    else:
        restore(sys.argv[2], sys.argv[3])


if __name__ == "__main__":
    main()
