% Octave side of interrupt_check.sh, which sends signals to this process
% while torvak_s computes. Before each long call the script creates the file
% <case>.started in the working folder; the driver waits for it, signals,
% and then writes the epoch time taken just before the signal to
% <case>.sent (renamed into place, so that it is read whole). The
% environment variable INTERRUPT_CASE picks what runs:
%   signals    the SIGINT and SIGCHLD cases, then a small call, then exit 0
%   term_call  a long call, inside try, that the driver ends with SIGTERM
%   term_pause Octave waiting in pause(), ended the same way, to learn how
%              Octave itself ends on SIGTERM
% INTERRUPT_LIMIT is the longest time in seconds allowed from a signal to
% the caught error.
1;

% triangle_square.m lies beside this script.
addpath(fileparts(mfilename('fullpath')));

function mark(name)
  fid = fopen(fullfile(pwd, name), 'w');
  if fid < 0
    error('cannot create %s in %s', name, pwd);
  end
  fclose(fid);
end

% The epoch times the driver wrote to file name; [] when it has not written
% them within 10 s.
function t = sent_times(name)
  file = fullfile(pwd, name);
  t = [];
  for i = 1:500
    if exist(file, 'file') == 2
      t = str2double(strsplit(strtrim(fileread(file))));
      return;
    end
    pause(0.02);
  end
end

% ne beam elements along 0 … 1 numbered along the beam, held at node 1:
% half-bandwidth 4, so the time goes into the passes of the iteration.
function model = cantilever(ne)
  model = {(0:ne)' / ne, [(1:ne)' (2:ne+1)'], repmat([1 1 1 1], ne, 1), ...
           [1 1; zeros(ne, 2)], ones(ne + 1, 2) * 1e-3};
end

% The same beam of rows·cols nodes, its positions laid out row by row in a
% zig-zag and numbered down the columns: neighbours along the beam differ by
% rows in number, so the half-bandwidth is about 2·rows and the time goes
% into the band factorisation (about n·hbw²/2 multiply-adds).
function model = wide_band_beam(rows, cols)
  nn = rows * cols;
  ne = nn - 1;
  [c, r] = meshgrid(0:cols-1, 0:rows-1);
  c(2:2:end, :) = cols - 1 - c(2:2:end, :);
  num = reshape((c * rows + r + 1)', [], 1);   % node number at each position
  xy = zeros(nn, 1);  xy(num) = (0:ne)' / ne;
  kr = zeros(nn, 2);  kr(num(1), :) = 1;
  model = {xy, [num(1:end-1) num(2:end)], repmat([1 1 1 1], ne, 1), kr, ones(nn, 2) * 1e-3};
end

% Runs torvak_s(neig, model{:}, opts) after marking <name>.started; the
% driver interrupts it. It must end in torvak_s:interrupted with the German
% message, within limit seconds of the first signal.
function expect_interrupted(name, limit, neig, model, opts)
  mark([name '.started']);
  t_start = time();
  finished = false;
  try
    [nconv, omega] = torvak_s(neig, model{:}, opts);
    finished = true;
  catch err
    t_caught = time();
  end
  if finished
    error('%s: the call ran to its end (%d modes, %.1f s) although it was signalled', ...
          name, nconv, time() - t_start);
  end
  if ! strcmp(err.identifier, 'torvak_s:interrupted') ...
     || ! strcmp(err.message, 'torvak_s: Berechnung von torvak_s abgebrochen.')
    error('%s: error %s "%s", expected torvak_s:interrupted', name, err.identifier, err.message);
  end
  sent = sent_times([name '.sent']);
  if isempty(sent)
    error('%s: interrupted after %.2f s, and the driver sent no signal', name, t_caught - t_start);
  end
  delay = t_caught - sent(1);
  if ! (delay >= 0 && delay < limit)
    error('%s: the error came %.3f s after the signal, allowed %.1f s', name, delay, limit);
  end
  printf('%s: torvak_s:interrupted %.3f s after the signal (call ran %.2f s)\n', ...
         name, delay, t_caught - t_start);
end

limit = str2double(getenv('INTERRUPT_LIMIT'));
serial = struct('report', false, 'threads', 1);
% A long iteration of short passes, so that a signal is soon seen even on a
% loaded machine or under the sanitizers (five times slower): 40 modes of a
% cantilever of 4000 elements to the tightest tolerance, which the estimates
% beyond the first few do not meet within the pass limit, 3001 passes of
% about 15 ms, about 45 s when not stopped.
long_beam = cantilever(4000);
long = setfield(serial, 'tol', 1e-14);
long.maxit = 3000;
switch getenv('INTERRUPT_CASE')
  case 'signals'
    % One SIGINT, with a team of two threads at work.
    expect_interrupted('iteration', limit, 40, long_beam, setfield(long, 'threads', 2));
    % One SIGINT inside the band factorisation: 4800 DOFs, half-bandwidth
    % about 2400, about 9 s when not stopped.
    expect_interrupted('factorisation', limit, 1, wide_band_beam(1200, 2), serial);
    % One SIGINT in a Lanczos call on sparse storage: 40 modes of 180 600
    % DOFs, about 17 s when not stopped, signalled inside its factorisation
    % or its block steps (the module may lack CHOLMOD: then it is skipped).
    sparse = struct('report', false, 'threads', 1, 'solver', 'lanczos', 'storage', 'sparse');
    try
      [~, ~] = torvak_s(1, [0 0; 2 0], [1 2], 8, [1 1; 0 1], [0 0; 0.5 0], sparse);
      expect_interrupted('sparse', limit, 40, triangle_square(300), sparse);
      % One SIGINT in a window of the same square held nowhere: Sturm
      % counts, the rigid modes' run and slices at their centres.
      square = triangle_square(300);
      square{4}(:) = 0;
      window = setfield(setfield(sparse, 'free', true), 'range', [0 50]);
      expect_interrupted('window', limit, 60, square, window);
    catch err
      if isempty(strfind(err.message, 'CHOLMOD'))
        rethrow(err);
      end
      mark('sparse.started');
      mark('window.started');
      printf('sparse: skipped, the module has no CHOLMOD\n');
    end
    % Three SIGINTs at once: one error, and no interrupt left pending that
    % would stop the script below.
    expect_interrupted('triple', limit, 40, long_beam, long);

    % SIGCHLD again and again during a call of about 4 s: the call must not
    % notice. The driver sends them all, then writes their times.
    model = cantilever(2000);
    mark('sigchld.started');
    [nconv, omega, modes, info] = torvak_s(60, model{:}, serial);
    t_end = time();
    sent = sent_times('sigchld.sent');
    if isempty(sent) || max(sent) >= t_end
      error('sigchld: the call ended before the driver had sent all its SIGCHLDs');
    end
    [nconv_ref, omega_ref, modes_ref, info_ref] = torvak_s(60, model{:}, serial);
    if ! strcmp(info.status, 'converged') || nconv != 60 || info.passes != info_ref.passes ...
       || ! isequal(omega, omega_ref) || ! isequal(modes, modes_ref)
      error('sigchld: status %s, %d modes, %d passes; without signals %d modes, %d passes, max |omega diff| %g', ...
            info.status, nconv, info.passes, nconv_ref, info_ref.passes, max(abs(omega - omega_ref)));
    end
    printf('sigchld: %d signals during the call, same result as without them\n', numel(sent));

    % Still working: one bar of length 2, EA = 8, end mass 0.5 along it:
    % omega = sqrt(EA/(L·m)) = 2·sqrt(2), the axial DOF alone moving.
    [nconv, omega, modes] = torvak_s(1, [0 0; 2 0], [1 2], 8, [1 1; 0 1], [0 0; 0.5 0], ...
                                     struct('report', false));
    if nconv != 1 || abs(omega - sqrt(8)) > 1e-13 * sqrt(8) || ! isequal(modes, [0; 0; 1; 0])
      error('after the signals: nconv %d, omega %.17g, mode %s', nconv, omega, mat2str(modes'));
    end
    printf('interrupt checks: all passed\n');

  % SIGTERM must end Octave even where the call's errors are caught.
  case 'term_call'
    mark('term.started');
    try
      [nconv, omega] = torvak_s(40, long_beam{:}, long);
      printf('term_call: the call ended with %d modes\n', nconv);
    catch err
      printf('term_call: the call ended in the error %s\n', err.identifier);
    end

  case 'term_pause'
    mark('term.started');
    try
      pause(50);
      printf('term_pause: the pause ended\n');
    catch err
      printf('term_pause: the pause ended in the error %s\n', err.identifier);
    end

  otherwise
    error('INTERRUPT_CASE %s is not known', getenv('INTERRUPT_CASE'));
end
