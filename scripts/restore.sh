#!/bin/sh
# Restore of a backup made by scripts/backup.sh: scripts/restore.sh BACKUP_FILE DB
# SQLite: DB must be a new file; PostgreSQL: a database without the saved schema.
exec python3 "$(dirname "$0")/kelumo_backup.py" restore "$@"
