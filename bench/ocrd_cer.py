#!/usr/bin/env python3
"""Character error rate of recognised lines against the lines that were drawn.

Reads a tab-separated file of "language<TAB>reference<TAB>recognised" rows
(recognised lines of one picture joined by a space). Spaces are compared
collapsed for English and left out for Chinese, where the written language
has none. Prints the rate per language and overall, as percentages.
"""
import sys


def distance(a, b):
    previous = list(range(len(b) + 1))
    for i, ca in enumerate(a, 1):
        current = [i]
        for j, cb in enumerate(b, 1):
            current.append(min(previous[j] + 1, current[j - 1] + 1, previous[j - 1] + (ca != cb)))
        previous = current
    return previous[-1]


def normalise(language, text):
    if language == "zh":
        return "".join(text.split())
    return " ".join(text.split())


def main(path):
    errors, lengths, worst = {}, {}, []
    with open(path, encoding="utf-8") as rows:
        for row in rows:
            language, reference, recognised = (row.rstrip("\n").split("\t") + ["", ""])[:3]
            ref, hyp = normalise(language, reference), normalise(language, recognised)
            d = distance(ref, hyp)
            errors[language] = errors.get(language, 0) + d
            lengths[language] = lengths.get(language, 0) + len(ref)
            if d:
                worst.append((d, language, ref, hyp))
    for language in sorted(lengths):
        print(f"{language}: {100.0 * errors[language] / lengths[language]:.2f} % "
              f"({errors[language]} errors in {lengths[language]} characters)")
    total_e, total_n = sum(errors.values()), sum(lengths.values())
    print(f"all: {100.0 * total_e / total_n:.2f} % ({total_e} errors in {total_n} characters)")
    for d, language, ref, hyp in sorted(worst, reverse=True)[:8]:
        print(f"  {d:3d} {language} {ref!r} -> {hyp!r}")


if __name__ == "__main__":
    main(sys.argv[1])
