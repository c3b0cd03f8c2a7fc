#!/usr/bin/perl
# Builds a synthetic folder tree for the benchmarks: usage maketree.pl ROOT FILES FOLDERS [SEED].
# The same arguments always give the same tree: names of realistic length with umlauts,
# spaces and mixed case, camera-style names, dot-folders with contents and dot-files.
use strict;
use warnings;
use utf8;

my ($root, $files, $folders, $seed) = @ARGV;
die "usage: $0 ROOT FILES FOLDERS [SEED]\n" unless defined $folders;
srand($seed // 4013);
binmode STDOUT, ':utf8';

my @words = qw(Rechnung Angebot Übersicht Bericht Protokoll Änderung Größe Straße Bücher Ölpreis
    Müller Schäfer Grüße Kündigung Lebenslauf Urlaub Familie Garten Fotos Steuer Vertrag
    notes report draft final summary budget meeting invoice readme config module parser
    widget helper main test utils index style image archive backup export import data
    photo holiday scan letter résumé café naïve Zürich Köln München Düsseldorf Åland);
my @exts = qw(.txt .pdf .jpg .JPG .png .docx .xlsx .odt .cpp .h .py .mp3 .html .md .json .zip);
my @dotdirs = qw(.git .cache .thumbnails .config .venv .idea);
my @dotfiles = qw(.gitignore .DS_Store .directory .bashrc .editorconfig);

sub pick { $_[int(rand(@_))] }

sub fileName {
    my $r = rand();
    return pick(@dotfiles) if $r < 0.01;
    return sprintf('IMG_%04d%02d%02d_%06d.jpg', 2010 + int(rand(14)), 1 + int(rand(12)), 1 + int(rand(28)),
                   int(rand(1e6))) if $r < 0.12;
    return sprintf('DSC%05d.JPG', int(rand(1e5))) if $r < 0.18;
    my $sep = pick(' ', ' ', '_', '-', '');
    my @parts = map { pick(@words) } 1 .. 1 + int(rand(3));
    push @parts, 2000 + int(rand(25)) if rand() < 0.3;
    my $name = join($sep, @parts);
    $name = lc $name if rand() < 0.25;
    return $name . pick(@exts);
}

sub folderName {
    return pick(@dotdirs) if rand() < 0.03;
    my $sep = pick(' ', '_', '-', '');
    my $name = join($sep, map { pick(@words) } 1 .. 1 + int(rand(2)));
    $name .= ' ' . (2000 + int(rand(25))) if rand() < 0.2;
    return $name;
}

# Folders: each one below a random earlier folder, which gives the depths of a real tree.
my @path = ($root);
my @depth = (0);
my %taken;
mkdir $root or die "$root: $!\n";
for my $i (1 .. $folders - 1) {
    my $parent;
    do { $parent = int(rand(@path)) } while $depth[$parent] >= 12;
    my $name = folderName();
    $name .= " ($i)" if $taken{"$parent/$name"}++;
    my $p = "$path[$parent]/$name";
    utf8::encode(my $bytes = $p);
    mkdir $bytes or die "$p: $!\n";
    push @path, $p;
    push @depth, $depth[$parent] + 1;
}

# Files: spread over all folders at random.
my @count = (0) x @path;
$count[int(rand(@path))]++ for 1 .. $files;
for my $d (0 .. $#path) {
    my %here;
    for my $k (1 .. $count[$d]) {
        my $name = fileName();
        $name = "$k $name" if $here{$name}++;
        utf8::encode(my $bytes = "$path[$d]/$name");
        open(my $fh, '>', $bytes) or die "$bytes: $!\n";
        close $fh;
    }
}
