#!/usr/bin/env bash
# .ci/run's own behaviour, its steps replaced by stubs (DUNMAR_CI_STEPS) in a checkout of its own:
# the line that names a failed step and its status, the whole run's timing line, the last line's
# verdict, and the checkout check, which compares contents and runs however the run ends.
#     tests/ci/ci_run.sh SOURCE_DIR
set -euo pipefail
ci="$1/.ci/run"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL ($case): $*"; failures=$((failures + 1)); }

# The stub steps: "stub pass", "stub fail STATUS", "stub write FILE TEXT", "stub remove FILE",
# "stub hold FILE" (writes FILE, then waits until it is removed).
mkdir "$work/bin"
cat >"$work/bin/stub" <<'STUB'
#!/usr/bin/env bash
case "$1" in
  pass) ;;
  fail) exit "$2" ;;
  write) printf '%s\n' "$3" >"$2" ;;
  remove) rm -f "$2" ;;
  hold) echo held >"$2"; while [ -e "$2" ]; do sleep 0.1; done ;;
esac
STUB
chmod +x "$work/bin/stub"
export PATH="$work/bin:$PATH"

# A checkout holding .ci/run and two committed files; build/ is ignored, as in the project.
fresh_checkout() {
  rm -rf "$work/repo" && mkdir -p "$work/repo/.ci" && cd "$work/repo"
  cp "$ci" .ci/run
  printf 'build/\n' >.gitignore
  echo one >kept
  echo one >edited
  git init -q . && git add -A
  git -c user.name=ci -c user.email=ci@localhost commit -qm start
}
# ci STEPS: runs .ci/run with these steps; its output in $out, its status in $status.
ci() {
  status=0
  out="$(DUNMAR_CI_STEPS="$1" bash .ci/run 2>&1)" || status=$?
}
last_line() { printf '%s\n' "$out" | tail -n 1; }
expect_line() { printf '%s\n' "$out" | grep -qxF -- "$1" || fail "no line \"$1\" in:"$'\n'"$out"; }
expect_last() { [ "$(last_line)" = "$1" ] || fail "last line \"$(last_line)\", not \"$1\""; }
expect_status() { [ "$status" = "$1" ] || fail "status $status, not $1"; }

case="steps that pass"
fresh_checkout
echo two >edited   # a change made before the run, which the run leaves as it is
ci $'stub pass\nstub pass'
expect_status 0
printf '%s\n' "$out" | grep -q '^== stub pass: .* s wall' || fail "no timing line of a step"
printf '%s\n' "$out" | grep -q '^== whole run: .* s wall' || fail "no timing line of the whole run"
expect_last "CI passed"

case="a step that fails"
fresh_checkout
ci $'stub pass\nstub fail 3\nstub write later x'
expect_status 3
expect_line "CI failed: step stub fail 3 ended with status 3"
whole="$(printf '%s\n' "$out" | grep '^== whole run:' || true)"
[ -n "$whole" ] || fail "no timing line of the whole run"
[[ "$whole" != *fail* ]] || fail "the whole run's timing line names the failed step: $whole"
[ ! -e later ] || fail "a step after the failed one ran"
expect_last "CI failed: step stub fail 3 ended with status 3"

case="a file changed before the run and again by a step"
fresh_checkout
echo two >edited
ci 'stub write edited three'
expect_status 1
expect_line "edited"
expect_last "CI failed: the run changed the checkout"

case="a step that changes files and then fails"
fresh_checkout
ci $'stub write kept two\nstub write made x\nstub remove edited\nstub fail 2'
expect_status 2
for name in kept made edited; do expect_line "$name"; done
expect_last "CI failed: step stub fail 2 ended with status 2"

case="an untracked file changed by a step"
fresh_checkout
echo x >loose
ci 'stub write loose y'
expect_status 1
expect_line "loose"
expect_last "CI failed: the run changed the checkout"

case="a file written in the ignored build folder"
fresh_checkout
mkdir build
ci 'stub write build/out x'
expect_status 0
expect_last "CI passed"

case="a run stopped while a step runs"
fresh_checkout
DUNMAR_CI_STEPS="stub hold $work/held" bash .ci/run >"$work/out" 2>&1 &
run=$!
while [ ! -e "$work/held" ] && kill -0 "$run" 2>/dev/null; do sleep 0.1; done
kill -TERM "$run"
rm -f "$work/held"
status=0
wait "$run" || status=$?
out="$(cat "$work/out")"
[ "$status" -ne 0 ] || fail "a stopped run ended with status 0"
expect_last "CI failed: the run was stopped before its steps ended"

[ "$failures" -eq 0 ] || exit 1
echo "ci_run: all cases passed"
