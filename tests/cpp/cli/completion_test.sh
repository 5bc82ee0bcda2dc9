#!/usr/bin/env bash
# cli/camdb.bash as bash runs it: sourced, then _camdb called with COMP_WORDS and
# COMP_CWORD set as for a command line being typed; COMPREPLY checked against what
# camdb itself says (its --help, its model names), so that the completion cannot
# drift from the commands.
#   completion_test.sh CAMDB COMPLETION_FILE
set -u

camdb=$1
source "$2" || exit 1
failures=0
checks=0

# complete WORD... : COMPREPLY for the command line "camdb WORD...", the last word
# being completed.
complete_line() {
    COMP_WORDS=("$camdb" "$@")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE="${COMP_WORDS[*]}"
    COMP_POINT=${#COMP_LINE}
    COMPREPLY=()
    _camdb
}

# expect WHAT EXPECTED... -- WORD... : the sorted COMPREPLY is the sorted EXPECTED.
expect() {
    local what=$1 expected=() got
    shift
    while [[ $1 != -- ]]; do
        expected+=("$1")
        shift
    done
    shift
    complete_line "$@"
    got=$(printf '%s\n' "${COMPREPLY[@]}" | sort)
    local want
    want=$(printf '%s\n' "${expected[@]}" | sort)
    ((checks++))
    if [[ $got != "$want" ]]; then
        ((failures++))
        echo "FAIL: $what: camdb $*"
        diff <(echo "$want") <(echo "$got") | sed 's/^/    /'
    fi
}

# camdb's own word on its commands and options: the names in the sections of --help.
# An entry stands two blanks in; a line indented further goes on with a description.
help_section() {  # HELP_TEXT SECTION -> the first word of each entry in it
    awk -v section="$2:" '
        $0 == section { inside = 1; next }
        inside && /^$/ { inside = 0 }
        inside && /^  [^ ]/ { print $1 }' <<<"$1"
}
top_help=$("$camdb" --help)
mapfile -t commands < <(help_section "$top_help" Subcommands)
if ((${#commands[@]} < 8)); then
    echo "FAIL: camdb --help lists ${#commands[@]} commands"
    exit 1
fi
mapfile -t top_options < <(help_section "$top_help" Options | tr ',' '\n' | grep -- '^--')

expect "every command and the program's options" "${commands[@]}" "${top_options[@]}" -- ""
expect "a command begun" models -- mo
expect "two commands begun alike" prop props -- pro

for command in "${commands[@]}"; do
    mapfile -t options < <(help_section "$("$camdb" "$command" --help)" Options | tr ',' '\n' | grep -- '^--')
    expect "the options of $command" "${options[@]}" -- "$command" --
done
expect "one option of prop begun" --value -- prop "Fennic K6" 0xD00A --v

# The model names: the list camdb prints as JSON, escaped as the shell wants them.
mapfile -t names < <("$camdb" names --json | /usr/bin/python3 -c 'import json, sys; print("\n".join(json.load(sys.stdin)["names"]))')
# The tests' fixture's list, name by name; a name on one side only is named.
mapfile -t listed < <(/usr/bin/python3 -c 'import re, sys
text = open(sys.argv[1]).read()
block = re.search(r"kModelNames\[\] = \{(.*?)\};", text, re.S).group(1)
print("\n".join(re.findall(r"^\s*\"([^\"]*)\"", block, re.M)))' "$(dirname "$2")/../tests/support/expected_catalogue.h")
if [[ $(printf '%s\n' "${names[@]}") != "$(printf '%s\n' "${listed[@]}")" ]]; then
    echo "FAIL: camdb names --json gives ${#names[@]} names, the fixture lists ${#listed[@]}:"
    diff <(printf '%s\n' "${listed[@]}") <(printf '%s\n' "${names[@]}") | sed -n 's/^< /    the fixture'"'"'s, not camdb'"'"'s: /p; s/^> /    camdb'"'"'s, not the fixture'"'"'s: /p'
    exit 1
fi
escaped=()
fennic=()
for name in "${names[@]}"; do
    escaped+=("$(printf '%q' "$name")")
    [[ $name == "Fennic K"* ]] && fennic+=("$(printf '%q' "$name")")
done
expect "every model name, for record" "${escaped[@]}" -- record ""

# The property commands take the tables' own row keys too: the list camdb gives as
# JSON, beginning with the model names.
mapfile -t keys < <("$camdb" props --keys --json | /usr/bin/python3 -c 'import json, sys; print("\n".join(json.load(sys.stdin)["keys"]))')
if ((${#keys[@]} <= ${#names[@]})) || [[ ${keys[0]} != "${names[0]}" ]] || [[ ! " ${keys[*]} " == *" ShootingModeM "* ]]; then
    echo "FAIL: camdb props --keys --json gives ${#keys[@]} keys, not the names and more, ShootingModeM among them"
    exit 1
fi
escaped_keys=()
for key in "${keys[@]}"; do escaped_keys+=("$(printf '%q' "$key")"); done
expect "every row key, for props" "${escaped_keys[@]}" -- props ""
expect "every row key, after an option" "${escaped_keys[@]}" -- prop --mode 4 ""
expect "every row key, for matrix --key" "${escaped_keys[@]}" -- matrix --key Astra-9X --key ""
expect "an internal row key begun" ShootingModeM -- props Sho
expect "a combined row key, escaped" "Vela\\ 80" "Vela\\ 80\\,\\ RK\\ W8\\,\\ Orla\\ 80" -- prop "Vela\\ 8"
expect "a row key no record has, not for record" -- record Sho

# The property codes, as camdb lists them as JSON.
mapfile -t codes < <("$camdb" props --codes --json | /usr/bin/python3 -c 'import json, sys; print("\n".join(c["code"] for c in json.load(sys.stdin)["codes"]))')
if ((${#codes[@]} < 20)); then
    echo "FAIL: camdb props --codes --json gives ${#codes[@]} codes"
    exit 1
fi
d01=()
for code in "${codes[@]}"; do [[ $code == 0xD01* ]] && d01+=("$code"); done
expect "every property code, after the model" "${codes[@]}" -- prop "Fennic\\ K6" ""
expect "the codes begun, in either case" "${d01[@]}" -- prop "Fennic\\ K6" 0xd01
expect "the codes after an option" "${d01[@]}" -- prop --mode 4 "Fennic\\ K6" 0xD01
expect "the names begun" "${fennic[@]}" -- record "Fennic\\ K"
expect "a name with blanks, escaped" "Fennic\\ K1" "Fennic\\ K1\\ Plus" -- props "Fennic\\ K1"
expect "a name after an opening quote, as it is" "Vela Nuvo" "Vela Nuvo 60" "Vela Nuvo 70" "Vela Nuvo 80" \
    "Vela Nuvo 90" -- record '"Vela Nuvo'
expect "a name with a comma in no name" -- record "Tarn40,"

# Where no name goes, none is offered.
expect "after the code" -- prop "Fennic\\ K6" 0xD00A ""
expect "a mode value" -- props --mode ""
expect "a second record" -- record "Fennic\\ K6" ""
expect "a command that takes no model" -- models ""
expect "an unknown command" -- bogus ""

# A camdb that cannot be run gives no names and says nothing.
saved=$camdb
camdb=/nonexistent/camdb
expect "no names from a camdb that is not there" -- record ""
camdb=$saved

echo "completion: $((checks - failures)) passed, $failures failed"
((failures == 0))
