function expect_same_outputs(what, a, b)
% Raises an error unless two results of cantilever_outputs are the same:
% the same bits in every number, the same status and report.
  for s = fieldnames(a)'
    x = a.(s{1});
    y = b.(s{1});
    label = sprintf('%s, call %s', what, s{1});
    expect_same_bits(label, x, y, {'nconv', 'omega', 'modes', 'residual', 'K', 'M'});
    if ~strcmp(x.status, y.status) || ~strcmp(x.report, y.report)
      error('%s: the status or report differs\n%s: %s\n%s: %s', label, ...
            x.status, x.report, y.status, y.report);
    end
  end
end
