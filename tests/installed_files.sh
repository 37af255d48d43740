# shellcheck shell=bash
# The files that an install holds, relative to its prefix, one per line in
# byte order; sourced by install_test.sh and package_test.sh.
# Usage: installed_files WITH_CHECK   (1 when halyard-check is built)
installed_files() {
    {
        echo bin/halyard-alert
        echo bin/halyard-feeder
        echo bin/halyard-monitor
        echo bin/halyard-study
        [ "${1:-0}" = 1 ] && echo bin/halyard-check && echo bin/halyard-open
        echo share/applications/org.halyard.monitor.desktop
        echo share/doc/halyard/changelog.gz
        echo share/doc/halyard/copyright
        echo share/doc/halyard/examples/alert.rules
        echo share/doc/halyard/examples/halyard-alert.desktop
        for size in 16 32 48; do
            echo "share/icons/hicolor/${size}x${size}/apps/halyard-monitor.png"
        done
        for page in halyard-monitor halyard-feeder halyard-check halyard-open halyard-study halyard-alert; do
            echo "share/man/man1/$page.1.gz"
        done
        echo share/metainfo/org.halyard.monitor.metainfo.xml
    } | LC_ALL=C sort
}
