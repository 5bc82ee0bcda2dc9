# bash completion for camdb, the inspector of the camera-model database: its
# commands, each command's options, model names and row keys, and property codes,
# which it asks the camdb being completed for (`camdb names`, `camdb props --keys`,
# `camdb props --codes`), so that they are that library's.
# Installed as share/bash-completion/completions/camdb; or source it.

# The model-name list, one a line: the table of `camdb names` without its heading
# and its numbers.
_camdb_names() {
    "$1" names 2>/dev/null </dev/null | sed -e '1d' -e 's/^ *[0-9][0-9]*  //'
}

# What the property commands take: the model names, then the tables' own row keys
# (`ShootingModeM`), one a line, as `camdb props --keys` lists them under its heading.
_camdb_keys() {
    "$1" props --keys 2>/dev/null </dev/null | sed -e '1d' -e 's/^  //'
}

# The property codes, the first column of `camdb props --codes` under its two
# heading lines.
_camdb_codes() {
    "$1" props --codes 2>/dev/null </dev/null | awk 'NR > 2 { print $1 }'
}

# COMPREPLY: the property codes that start with what is typed, hex digits in either case.
_camdb_code_words() {
    local camdb=$1 cur=$2 code
    while IFS= read -r code; do
        [[ ${code,,} == "${cur,,}"* ]] && COMPREPLY+=("$code")
    done < <(_camdb_codes "$camdb")
}

# COMPREPLY: the names (from _camdb_names, or the lister given third) that start
# with what is typed. Typed without a quote, a name's blanks are escaped; after an
# opening quote, the names go in as they are.
_camdb_model_names() {
    local camdb=$1 cur=$2 lister=${3:-_camdb_names} typed quoted= name
    typed=$cur
    case $typed in
        \"* | \'*) quoted=yes; typed=${typed:1} ;;
        *) typed=${typed//\\/} ;;
    esac
    while IFS= read -r name; do
        [[ $name == "$typed"* ]] || continue
        if [[ $quoted ]]; then
            COMPREPLY+=("$name")
        else
            COMPREPLY+=("$(printf '%q' "$name")")
        fi
    done < <("$lister" "$camdb")
}

_camdb() {
    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}
    local camdb=${COMP_WORDS[0]} command=${COMP_WORDS[1]} options i positionals=0
    COMPREPLY=()

    if ((COMP_CWORD == 1)); then
        COMPREPLY=($(compgen -W "models names record props prop matrix dump catalogue tour serve --help --version" -- "$cur"))
        return
    fi
    case $command in
        models | names) options="--json" ;;
        record) options="--name --json" ;;
        props) options="--mode --codes --keys --json" ;;
        prop) options="--mode --value --hex --json" ;;
        matrix) options="--mode --key --json" ;;
        catalogue) options="--html" ;;
        serve) options="--listen --mode --standard --keep-values --verbose --all --connections --timeout --data-timeout --idle --threads --usb --udc --usb-ffs" ;;
        dump | tour) options="" ;;
        *) return ;;
    esac

    case $prev in
        --mode | --listen | --connections | --timeout | --data-timeout | --idle | --threads)
            return ;;  # a number or an address: nothing to offer
        --html)
            # File names may hold blanks: one per line, quoted as file names.
            compopt -o filenames 2>/dev/null
            mapfile -t COMPREPLY < <(compgen -f -- "$cur")
            return
            ;;
        --key)
            _camdb_model_names "$camdb" "$cur" _camdb_keys
            return
            ;;
    esac
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$options --help" -- "$cur"))
        return
    fi

    # The model is the first word after the command that is no option nor an
    # option's value; prop's code the second.
    for ((i = 2; i < COMP_CWORD; i++)); do
        case ${COMP_WORDS[i]} in
            --mode | --key | --html | --listen | --connections | --timeout | --data-timeout | --idle | --threads) ((i++)) ;;
            -*) ;;
            *) ((positionals++)) ;;
        esac
    done
    case $command in
        record | serve) ((positionals == 0)) && _camdb_model_names "$camdb" "$cur" ;;
        props) ((positionals == 0)) && _camdb_model_names "$camdb" "$cur" _camdb_keys ;;
        prop)
            if ((positionals == 0)); then
                _camdb_model_names "$camdb" "$cur" _camdb_keys
            elif ((positionals == 1)); then
                _camdb_code_words "$camdb" "$cur"
            fi
            ;;
    esac
}

complete -F _camdb camdb
