% Octave side of interrupt_latency.sh: the same long call again and again,
% each one interrupted by the driver at a random moment. Before each call
% it creates <i>.started in the working folder; the driver then sleeps,
% sends SIGINT and writes the epoch time taken just before the signal to
% <i>.sent; a call that ends first creates <i>.ended, and the driver then
% sends nothing. One line per trial on standard output:
%   latency <i> <seconds from the signal to the caught error>
% The first, uninterrupted call's duration goes to warmup, from which the
% driver draws its moments. The environment picks the call:
%   LATENCY_M      cells per side of the triangle square (tests/octave/
%                  triangle_square.m, 2(m + 1)^2 DOFs)
%   LATENCY_NEIG   modes asked
%   LATENCY_OPTS   the options as Octave code, e.g. struct('solver', 'lanczos')
%   LATENCY_TRIALS trials
1;

function t = sent_time(name)
  t = NaN;
  for i = 1:1500
    if exist(name, 'file') == 2
      t = str2double(strtrim(fileread(name)));
      return;
    end
    pause(0.02);
  end
end

model = triangle_square(str2double(getenv('LATENCY_M')));
neig = str2double(getenv('LATENCY_NEIG'));
opts = eval(getenv('LATENCY_OPTS'));
trials = str2double(getenv('LATENCY_TRIALS'));
evalc('t0 = time(); [n, w] = torvak_s(neig, model{:}, opts); took = time() - t0;');
fid = fopen('warmup.tmp', 'w');  fprintf(fid, '%.3f\n', took);  fclose(fid);
rename('warmup.tmp', 'warmup');
for i = 1:trials
  fclose(fopen(sprintf('%d.started', i), 'w'));
  caught = NaN;
  try
    evalc('[n, w] = torvak_s(neig, model{:}, opts);');
    fclose(fopen(sprintf('%d.ended', i), 'w'));
  catch err
    caught = time();
    if ! strcmp(err.identifier, 'torvak_s:interrupted')
      printf('error %d %s\n', i, err.message);
    end
  end
  % A call that ended first leaves the driver's signal to this wait.
  try
    sent = sent_time(sprintf('%d.sent', i));
  catch
    sent = sent_time(sprintf('%d.sent', i));
  end
  if isnan(caught)
    printf('missed %d\n', i);
  else
    printf('latency %d %.4f\n', i, caught - sent);
  end
  fflush(stdout);
end
