#!/bin/sh
# Checks that .ci/run ends at the first step that fails, with that step's
# status, where a script that went on would print the step's error and
# then "all checks passed". The tools it calls are stand-ins on PATH that
# log each call: the package query finds every package installed, and
# the first steps, clang-format and pyflakes3, fail in turn. .ci/run must
# end with the failing stand-in's status, and call no stand-in after it.
# Usage: ci-stops.sh CI-RUN
set -eu
. "$(dirname "$0")/lib.sh"
run=$1
stand_ins=$(mktemp -d)
trap 'rm -rf "$stand_ins"' EXIT
for tool in dpkg-query apt-get clang-format pyflakes3 cmake ctest run-clang-tidy; do
    cat >"$stand_ins/$tool" <<END
#!/bin/sh
echo $tool >>"$stand_ins/calls"
[ "\$A_FAILING" != $tool ] || exit 3
[ $tool != dpkg-query ] || printf 'install ok installed'
END
    chmod +x "$stand_ins/$tool"
done
for failing in clang-format pyflakes3; do
    : >"$stand_ins/calls"
    status=0
    said=$(A_FAILING=$failing PATH="$stand_ins:$PATH" "$run" 2>&1) || status=$?
    calls=$(tr '\n' ' ' <"$stand_ins/calls")
    case " $calls" in
    *" $failing ") ;;
    *) fail "$failing failing, .ci/run called: $calls" ;;
    esac
    [ $status -eq 3 ] || fail "$failing failing, .ci/run ended with status $status, not 3: $said"
done
