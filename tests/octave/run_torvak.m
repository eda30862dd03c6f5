function [nconv, omega, modes, report] = run_torvak(varargin)
% Calls torvak_s with the given arguments, asking for all three outputs, and
% returns its progress report as text instead of printing it.
  report = evalc('[nconv, omega, modes] = torvak_s(varargin{:});');
end
