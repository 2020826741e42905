#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# tools/test-stages, which runs `make test`'s stages and adds them up: CTest's
# JUnit reports read as CTest counts (a missing program or a failed fixture is
# a failure, SKIP_RETURN_CODE and disabled tests are skipped), a failing stage
# not stopping the next, ctest failing with a clean report, no report at all,
# a step failing outside any stage; and a real ctest run's report.
#
# usage: test_stages.sh TEST_STAGES CMAKE CTEST
set -u
stages=$1 cmake=$2 ctest=$3
work=$(mktemp -d /tmp/velno-stages-XXXXXX)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }

# A ctest that writes the report named in $REPORT where --output-junit says
# and exits with $STATUS.
cat >"$work/fake-ctest" <<'EOF'
#!/usr/bin/env bash
while [ $# -gt 0 ]; do
    [ "$1" = --output-junit ] && { [ -n "$REPORT" ] && cp "$REPORT" "$2"; }
    shift
done
exit "$STATUS"
EOF
chmod +x "$work/fake-ctest"

# The shape CTest 3.21 and later write.
cat >"$work/clean.xml" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<testsuite name="host"
	tests="5"
	failures="0"
	disabled="1"
	skipped="1"
	hostname=""
	time="3"
	timestamp="2024-01-01T00:00:00"
	>
	<testcase name="Catalogue/WaveTest.IsAWave/2" classname="Catalogue/WaveTest.IsAWave/2" time="0.01" status="run">
		<system-out>[ RUN      ] &lt;testcase status=&quot;fail&quot;&gt;
</system-out>
	</testcase>
	<testcase name="core.one" classname="core.one" time="0.01" status="run">
		<system-out></system-out>
	</testcase>
	<testcase name="core.two" classname="core.two" time="0.01" status="run">
		<system-out></system-out>
	</testcase>
	<testcase name="needs_a_display" classname="needs_a_display" time="0.01" status="notrun">
		<skipped message="SKIP_RETURN_CODE=77"/>
		<system-out></system-out>
	</testcase>
	<testcase name="off" classname="off" time="0" status="disabled">
		<system-out>Disabled</system-out>
	</testcase>
</testsuite>
EOF
cat >"$work/failing.xml" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<testsuite name="host"
	tests="5"
	failures="2"
	disabled="0"
	skipped="2"
	hostname=""
	time="3"
	timestamp="2024-01-01T00:00:00"
	>
	<testcase name="ok" classname="ok" time="0.01" status="run">
		<system-out></system-out>
	</testcase>
	<testcase name="Suite/T.M/a &lt;b&gt; &amp; &quot;c&quot;" classname="x" time="0.01" status="fail">
		<failure message=""/>
		<system-out>out [NON-XML-CHAR-0x1B][1m
</system-out>
	</testcase>
	<testcase name="gone" classname="gone" time="0" status="notrun">
		<skipped message="Unable to find executable"/>
		<system-out>Unable to find executable: /nowhere</system-out>
	</testcase>
	<testcase name="gtest_skip" classname="gtest_skip" time="0.01" status="notrun">
		<skipped message="SKIP_REGULAR_EXPRESSION_MATCHED"/>
		<system-out>[  SKIPPED ] x
</system-out>
	</testcase>
	<testcase name="slow" classname="slow" time="9" status="fail">
		<failure message=""/>
		<system-out></system-out>
	</testcase>
</testsuite>
EOF

# Every kind of stage, failing ones first: each must still let the next run.
d=$work/mixed
"$stages" "$d" begin || fail "begin failed"
for stage in "failing:failing.xml:8" "clean:clean.xml:0" "crashed:clean.xml:8" "noreport::8"; do
    IFS=: read -r name report status <<<"$stage"
    REPORT=${report:+$work/$report} STATUS=$status CTEST=$work/fake-ctest \
        "$stages" "$d" ctest "$name" "$work" >/dev/null ||
        fail "ctest stage $name returned its failure instead of keeping it"
done
"$stages" "$d" run zips true >/dev/null || fail "a passing run stage failed"
"$stages" "$d" run badzips false >/dev/null || fail "run stage badzips returned its failure"
"$stages" "$d" failed "make test-wasm" || fail "failed returned non-zero"
out=$("$stages" "$d" end)
status=$?
[ $status -ne 0 ] || fail "end passed with failing stages"
row() { grep -E "^  $1 +$2 +$3 +$4 +$5 +[0-9.-]+\$" <<<"$out" >/dev/null || fail "no row '$*' in:"$'\n'"$out"; }
row failing 5 1 3 1
row clean 5 3 0 2
row crashed 5 3 1 2
row noreport - 0 1 0
row zips 1 1 0 0
row badzips 1 0 1 0
row "make test-wasm" - 0 1 0
row all 17 8 7 5
[ "$(tail -n 1 <<<"$out")" = "8 passed, 7 failed, 5 skipped" ] || fail "last line: $(tail -n 1 <<<"$out")"
for line in 'failing: Suite/T.M/a <b> & "c"' "failing: gone" "failing: slow" \
    "crashed: ctest failed (exit status 8)" "noreport: ctest left no JUnit report (exit status 8)" \
    "badzips (exit status 1)" "make test-wasm (failed before its tests ran)"; do
    grep -qxF "  $line" <<<"$out" || fail "no failure '$line' in:"$'\n'"$out"
done
grep -q "gtest_skip\|needs_a_display" <<<"${out#*Failed:}" && fail "a skipped test listed as failed"
"$stages" "$d" run zips true >/dev/null 2>&1 && fail "a stage ran twice under one name"

# All passing, nothing skipped: no ", 0 skipped"; and begin forgets the last run.
d=$work/mixed
"$stages" "$d" begin
"$stages" "$d" run zips true >/dev/null
sed 's/status="fail"/status="run"/; s/status="notrun"/status="run"/' "$work/failing.xml" >"$work/passing.xml"
REPORT=$work/passing.xml STATUS=0 CTEST=$work/fake-ctest "$stages" "$d" ctest one "$work" >/dev/null
out=$("$stages" "$d" end) || fail "end failed with every stage passing:"$'\n'"$out"
[ "$(tail -n 1 <<<"$out")" = "6 passed, 0 failed" ] || fail "last line: $(tail -n 1 <<<"$out")"
grep -q "^Failed:" <<<"$out" && fail "a Failed: list with nothing failed"
"$stages" "$work/none" end >/dev/null 2>&1 && fail "end passed with no stage run"

# A real ctest run: CTest's own report, read as CTest counts it.
mkdir -p "$work/project"
cat >"$work/project/CMakeLists.txt" <<'EOF'
cmake_minimum_required(VERSION 3.21)
project(stages NONE)
enable_testing()
add_test(NAME passes COMMAND true)
add_test(NAME fails COMMAND false)
add_test(NAME skips COMMAND sh -c "exit 77")
set_tests_properties(skips PROPERTIES SKIP_RETURN_CODE 77)
add_test(NAME missing COMMAND /nonexistent/velno-test-program)
add_test(NAME "Suite/T.M/x" COMMAND sh -c "echo '[  SKIPPED ] here'")
set_tests_properties("Suite/T.M/x" PROPERTIES SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
EOF
"$cmake" -S "$work/project" -B "$work/project/build" >/dev/null || fail "the small project does not configure"
d=$work/real
"$stages" "$d" begin
CTEST=$ctest "$stages" "$d" ctest real "$work/project/build" >/dev/null 2>&1
out=$("$stages" "$d" end) && fail "end passed with a failing ctest"
row real 5 1 2 2
[ "$(tail -n 1 <<<"$out")" = "1 passed, 2 failed, 2 skipped" ] || fail "real ctest: $out"

[ $failures -eq 0 ] && echo "test-stages: all checks passed"
exit $((failures != 0))
