#!/usr/bin/env bash
# Lists every include that runs up the tree's layers: a source of one top-level folder that includes a
# header living in a top-level folder above it in this order, from the ground up:
#   include platform codec transport stores peer marketdata controls settings tradedata shell engines windows
# Tests, test kits, benchmarks and fuzz targets (folders named tests, testkit, bench or fuzz) may reach down
# into anything and are not checked. Headers are found by their path as written, relative to the including
# file first, else by their file name among the tree's headers (every header name in the tree is unique).
# Prints one line per upward include ("source:line: includes header (from -> to)") and exits 1 when there is
# any, 0 when there is none. A top folder that is neither in that order nor one of the folders without a
# program (cmake docs scripts theme build) fails too: a new folder is placed in the layers before it holds code.
# Usage: scripts/check-layout.sh [tree root]
set -euo pipefail
root=${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}
cd "$root"

list_files() {  # tracked and untracked (not ignored) files in a checkout; every file elsewhere
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files --cached --others --exclude-standard
  else
    find . -type f | sed 's#^\./##'
  fi
}

list_files | LC_ALL=C sort -u | perl -e '
  use strict; use warnings;
  my @order = qw(include platform codec transport stores peer marketdata controls settings tradedata shell engines windows);
  my %rank; @rank{@order} = (0 .. $#order);
  my (@files, %byname, %exists);
  while (my $f = <STDIN>) {
    chomp $f;
    next unless -f $f;
    push @files, $f;
    $exists{$f} = 1;
    if ($f =~ m{([^/]+\.(?:h|hpp|hh|inl))$}i) { push @{$byname{lc $1}}, $f; }
  }
  sub top { my ($p) = @_; my ($t) = split m{/}, $p; return $t; }
  sub norm {  # folds "." and ".." out of a relative path
    my @out;
    for my $part (split m{/}, $_[0]) {
      next if $part eq "" || $part eq ".";
      if ($part eq "..") { return undef unless @out; pop @out; } else { push @out, $part; }
    }
    return join "/", @out;
  }
  my $found = 0;
  # every top folder is a layer above or a folder that holds no program; a new one is placed here first
  my %other = map { $_ => 1 } qw(cmake docs scripts theme build);
  my %tops;
  for my $f (@files) { $tops{$1} = 1 if $f =~ m{^([^/]+)/} && $1 !~ /^\./; }
  for my $t (sort keys %tops) {
    next if exists $rank{$t} || $other{$t};
    print "$t/: a top folder the layout does not know: place it in the order above or among the folders without a program\n";
    $found++;
  }
  for my $src (@files) {
    next unless $src =~ m{\.(?:c|cc|cpp|cxx|h|hpp|hh|inl|rc)$}i;
    next if $src =~ m{(?:^|/)(?:tests?|testkit|bench|benchmarks?|fuzz)/};
    my $from = top($src);
    next unless exists $rank{$from};
    (my $dir = $src) =~ s{/[^/]*$}{};
    open my $fh, "<", $src or next;
    while (my $line = <$fh>) {
      next unless $line =~ m{^\s*#\s*include\s*[<"]([^>"]+)[>"]};
      my $inc = $1;
      my $hdr;
      my $rel = norm("$dir/$inc");
      if (defined $rel && $exists{$rel}) {
        $hdr = $rel;
      } else {
        (my $base = $inc) =~ s{^.*/}{};
        my $cands = $byname{lc $base} or next;   # a system or library header
        # a path written with folders picks the header whose path ends with it
        my @m = grep { lc($_) =~ m{(?:^|/)\Q@{[lc $inc]}\E$} } @$cands;
        @m = @$cands unless @m;
        $hdr = $m[0];
      }
      my $to = top($hdr);
      next unless exists $rank{$to};
      if ($rank{$to} > $rank{$from}) {
        print "$src:$.: includes $hdr ($from -> $to)\n";
        $found++;
      }
    }
    close $fh;
  }
  print STDERR "check-layout: $found fault(s)\n" if $found;
  exit($found ? 1 : 0);
'
