function text = mask_durations(report)
% The captured report with each duration (eight characters before
% "Sekunden") replaced by <time>, so that two reports can be compared.
  text = regexprep(report, ':[ 0-9.]{8} Sekunden', ':<time> Sekunden');
end
