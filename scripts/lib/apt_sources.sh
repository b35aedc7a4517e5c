# Reading the machine's apt sources, for scripts/setup: one-line entries (.list files,
# "deb [options] URI SUITE COMPONENT...") and deb822 stanzas (.sources files). Source it.

# Prints one line per enabled entry of type $1 (deb or deb-src) in the files after it:
# URI, suites, components and the signed-by keyring ("-" when none is named), separated
# by tabs; suites and components separated by blanks. Files that do not exist are skipped.
apt_source_records() {
  local type=$1 file
  shift
  for file in "$@"; do
    [ -r "$file" ] || continue
    case $file in
    *.list)
      awk -v type="$type" '
        { sub(/#.*/, "") }
        $1 == type {
          i = 2; options = ""
          if ($i ~ /^\[/) {
            for (; i <= NF; i++) { options = options " " $i; if ($i ~ /\]$/) { i++; break } }
          }
          components = ""
          for (j = i + 2; j <= NF; j++) components = components (components == "" ? "" : " ") $j
          signed = "-"
          if (match(options, /signed-by=[^] ]+/)) signed = substr(options, RSTART + 10, RLENGTH - 10)
          if ($i != "" && $(i + 1) != "") print $i "\t" $(i + 1) "\t" components "\t" signed
        }' "$file"
      ;;
    *.sources)
      awk -v type="$type" '
        function flush(   n, k, uri) {
          if (index(" " types " ", " " type " ") && enabled != "no" && suites != "") {
            n = split(uris, uri, /[ \t]+/)
            for (k = 1; k <= n; k++) if (uri[k] != "") print uri[k] "\t" suites "\t" components "\t" (signed == "" ? "-" : signed)
          }
          types = uris = suites = components = signed = enabled = ""
        }
        /^#/ { next }
        /^[ \t]*$/ { flush(); next }
        /^[ \t]/ { next }
        {
          colon = index($0, ":")
          name = tolower(substr($0, 1, colon - 1))
          value = substr($0, colon + 1)
          gsub(/^[ \t]+|[ \t]+$/, "", value)
          gsub(/[ \t]+/, " ", value)
          if (name == "types") types = value
          else if (name == "uris") uris = value
          else if (name == "suites") suites = value
          else if (name == "components") components = value
          else if (name == "signed-by") signed = value
          else if (name == "enabled") enabled = tolower(value)
        }
        END { flush() }' "$file"
      ;;
    esac
  done
}

# Whether one of the files after $2 has an enabled entry of type $1 for the release
# codename $2 (as a suite of its own) with the component main.
apt_has_entry() {
  local type=$1 codename=$2
  shift 2
  apt_source_records "$type" "$@" | awk -F'\t' -v codename="$codename" '
    index(" " $2 " ", " " codename " ") && index(" " $3 " ", " main ") { found = 1 }
    END { exit !found }'
}

# The deb822 stanza of source packages for the release codename $1, from the first
# enabled binary entry of the files after it that has that codename as a suite and the
# component main: its address, its suites and its keyring, with the component main.
# Nothing, and status 1, when there is no such entry.
apt_source_stanza_for() {
  local codename=$1
  shift
  apt_source_records deb "$@" | awk -F'\t' -v codename="$codename" '
    index(" " $2 " ", " " codename " ") && index(" " $3 " ", " main ") {
      print "Types: deb-src"
      print "URIs: " $1
      print "Suites: " $2
      print "Components: main"
      if ($4 != "-") print "Signed-By: " $4
      found = 1
      exit
    }
    END { exit !found }'
}
