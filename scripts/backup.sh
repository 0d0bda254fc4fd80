#!/bin/sh
# Online backup of kelumo-server's database: scripts/backup.sh DB BACKUP_FILE
# DB is the server's --db value (SQLite file or postgresql:// address).
exec python3 "$(dirname "$0")/kelumo_backup.py" backup "$@"
