# Sourced by the scripts: step WHAT COMMAND... runs the command with a line before it that
# says what it does and one after it that says how long it took, and answers its status.
took() {
  local seconds=$((SECONDS - $1))
  if [ "$seconds" -ge 60 ]; then
    printf '%d min %02d s' $((seconds / 60)) $((seconds % 60))
  else
    printf '%d s' "$seconds"
  fi
}

step() {
  local what=$1 start=$SECONDS status=0
  shift
  echo "== $what"
  "$@" || status=$?
  if [ "$status" -eq 0 ]; then
    echo "== $what: done in $(took "$start")"
  else
    echo "== $what: FAILED (status $status) after $(took "$start")"
  fi
  return "$status"
}

# The command with its standard output thrown away; its errors still show.
quietly() {
  "$@" >/dev/null
}
