# Sourced by the scripts beside it before they do anything: given --help (or -h) first, a script
# prints its opening comment, which says how it is used and what it does, and exits.
if [ "${1:-}" = "--help" ] || [ "${1:-}" = "-h" ]; then
  sed -n '2,/^[^#]/s/^# \{0,1\}//p' "$0"
  exit 0
fi
