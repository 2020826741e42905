# SPDX-License-Identifier: MIT
# The version of velno: what the programs' --version says, and the version of
# the Debian package (debian/changelog) and of the Windows zips.
set(VELNO_VERSION 1.0.0)
