// Bookkeeping of the Fast Search labels: for each app, the typed text that currently leads to
// it, which the panel shows beside the app's rows.
#pragma once

#include "trevlin/FastSearch.h"

#include <map>
#include <string>
#include <string_view>

namespace trevlin::FastSearchLabels {

// appID → typed-text key.
using Labels = std::map<std::string, std::string>;

// `labels` with `label` taken from every app that had it and given to `appID`, replacing that
// app's previous label: each app keeps only the last text that chose it, and each text labels
// one app.
Labels assigning(std::string_view label, std::string_view appID, const Labels& labels);

// The entries of `labels` whose text still leads to the same app in `choices`; a label whose
// text was forgotten or now chooses another app disappears.
Labels current(const Labels& labels, const FastSearch::Choices& choices);

} // namespace trevlin::FastSearchLabels
