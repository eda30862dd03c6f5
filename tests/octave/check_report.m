function check_report(name, report, expected)
% Compares a captured progress report with the expected lines, byte by byte.
% The text must be the expected lines each ended by a line feed.  A '<time>'
% in an expected line stands for a duration: exactly eight characters of a
% right-aligned number with one decimal (its value depends on the machine).
  got = strsplit(report, "\n", "CollapseDelimiters", false);
  if isempty(got{end})
    got(end) = [];                  % text after the last line feed
  else
    error('%s: report does not end with a line feed:\n%s', name, report);
  end
  for i = 1:max(numel(got), numel(expected))
    if i > numel(got)
      error('%s: report ends before line %d, expected "%s"\nreport:\n%s', ...
            name, i, expected{i}, report);
    elseif i > numel(expected)
      error('%s: unexpected line %d "%s"\nreport:\n%s', name, i, got{i}, report);
    end
    g = double(got{i});
    parts = strsplit(expected{i}, '<time>');
    if numel(parts) == 1
      ok = isequal(g, double(parts{1}));
    else
      head = double(parts{1});  tail = double(parts{2});
      ok = numel(g) == numel(head) + 8 + numel(tail) ...
           && isequal(g(1:numel(head)), head) ...
           && isequal(g(end - numel(tail) + 1:end), tail) ...
           && ! isempty(regexp(char(g(numel(head) + (1:8))), '^ *\d+\.\d$', 'once'));
    end
    if ! ok
      error('%s: line %d differs\nexpected "%s"\n     got "%s"\nbytes    %s', ...
            name, i, expected{i}, got{i}, mat2str(g));
    end
  end
end
