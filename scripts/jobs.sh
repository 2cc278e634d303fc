# Sourced by the build scripts: how many compile and test jobs run at once. The machine's
# cores, unless BV_JOBS says otherwise (a whole number of at least 1).
bv_jobs() {
  if [[ -n "${BV_JOBS:-}" ]]; then
    if [[ ! "$BV_JOBS" =~ ^[1-9][0-9]*$ ]]; then
      echo "BV_JOBS must be a whole number of at least 1, not \"$BV_JOBS\"" >&2
      return 1
    fi
    echo "$BV_JOBS"
  else
    nproc 2>/dev/null || echo 2
  fi
}
