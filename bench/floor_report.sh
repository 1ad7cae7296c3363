# Sourced by bench/cli_floor.sh and bench/window_floor.sh, which time a program beside its
# floor in one run.

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# report PROGRAM_LABEL PROGRAM_TIMES FLOOR_TIMES : the machine, both medians and their
# ratio, and the median of each round's own ratio, which a load that comes and goes
# during the run sways less. The two files hold one time a line, round by round.
report() {
  local program_median floor_median
  program_median=$(median <"$2")
  floor_median=$(median <"$3")
  echo "date: $(date -u '+%Y-%m-%d %H:%M UTC'); load average: $(cut -d' ' -f1-3 /proc/loadavg)"
  echo "machine: $(lscpu | sed -n 's/^Model name: *//p' | head -1), $(nproc) cores; $(wine --version)"
  printf '%-22s %s us\n' "$1 median:" "$program_median" "floor median:" "$floor_median"
  awk -v c="$program_median" -v f="$floor_median" 'BEGIN { printf "ratio of the medians: %.3fx\n", c / f }'
  paste "$2" "$3" | awk '{ print $1 / $2 }' |
    median | awk '{ printf "median of the rounds'"'"' ratios: %.3fx\n", $1 }'
}
