// The book "Nubaria entre sueños": levels, chapters and the nightly intention.
