function r = torvak_outputs(nout, varargin)
% Calls torvak_s with the given arguments asking for nout outputs (2 to 4)
% and returns them as the fields nconv, omega, modes and info of a struct,
% with everything the call printed (report and warnings) as text in report,
% and the wall-clock seconds of the call in seconds.
  out = cell(1, nout);
  start = tic();
  r.report = evalc('[out{:}] = torvak_s(varargin{:});');
  r.seconds = toc(start);
  names = {'nconv', 'omega', 'modes', 'info'};
  for i = 1:nout
    r.(names{i}) = out{i};
  end
end
