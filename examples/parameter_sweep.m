% Parameter study: the sway frequency of the portal frame of portal_frame.m
% over six column heights (3 m to 8 m) and four roof masses (5 t to 40 t),
% one call of torvak_s per design (examples/lib/portal_frame_design.m). The
% study runs once serially and once spread over several processes: with
% Octave's parallel package by pararrayfun, in MATLAB by parfor when the
% Parallel Computing Toolbox is there; without either it runs serially only.
% Both runs must give the same bits. Prints a table of the designs and the
% times of both runs, checks every design against slope-deflection theory,
% and saves the frequencies against the column height, with the sway of one
% design drawn by torvak_plot, as parameter_sweep.png in the current
% directory.
here = fileparts(mfilename('fullpath'));
addpath(fullfile(here, 'lib'));          % find_torvak, portal_frame_design, offscreen_figure
find_torvak();

heights = 3:8;                           % column heights [m]
roofs = [5 10 20 40] * 1000;             % roof masses [kg]
[H, R] = ndgrid(heights, roofs);         % one design per entry
ndesign = numel(H);

% The serial study.
tic;
[w1, w2, sway] = arrayfun(@portal_frame_design, H, R);
serial_seconds = toc;

% The same study across processes. pararrayfun starts new Octave sessions
% as its workers and sends them the current folder and the path with each
% job: they find torvak_s and the design function in its function file, but
% not a function defined inside a script (the package cannot pass one on).
is_octave = exist('OCTAVE_VERSION', 'builtin') ~= 0;
if is_octave
  try
    pkg('load', 'parallel');
    spread = 'pararrayfun';
  catch
    spread = '';
  end
elseif license('test', 'Distrib_Computing_Toolbox') && ~isempty(ver('parallel'))
  spread = 'parfor';
else
  spread = '';
end
workers = 0;
if strcmp(spread, 'pararrayfun')
  workers = min(4, nproc());             % the machine may be shared
  tic;
  try
    [p1, p2] = pararrayfun(workers, @portal_frame_design, H, R, 'UniformOutput', true);
  catch err
    parcellfun_set_nproc(0);
    rethrow(err);
  end
  parallel_seconds = toc;
  % pararrayfun keeps its processes for the next call; end them now.
  parcellfun_set_nproc(0);
elseif strcmp(spread, 'parfor')
  p1 = zeros(size(H));
  p2 = zeros(size(H));
  tic;
  parfor i = 1:ndesign
    [p1(i), p2(i)] = portal_frame_design(H(i), R(i));
  end
  parallel_seconds = toc;
end

fprintf('\nPortal frame study: %d column heights x %d roof masses = %d designs\n\n', ...
        numel(heights), numel(roofs), ndesign);
fprintf('  h [m]   roof [t]   f1 [Hz]   T1 [s]   f2 [Hz]\n');
for i = 1:ndesign
  fprintf('%7.1f %10.0f %9.3f %8.3f %9.3f\n', H(i), R(i) / 1000, w1(i) / (2 * pi), ...
          2 * pi / w1(i), w2(i) / (2 * pi));
end
fprintf('\nSerial study: %.3f s\n', serial_seconds);
if isempty(spread)
  if is_octave
    fprintf('The parallel package of Octave is not installed: serial study only.\n');
  else
    fprintf('No Parallel Computing Toolbox: serial study only.\n');
  end
else
  if workers > 0
    fprintf('%s with nproc = %d: %.3f s (with the start of the workers, which\n', ...
            spread, workers, parallel_seconds);
    fprintf('  outweighs calls as short as these)\n');
  else
    fprintf('%s: %.3f s\n', spread, parallel_seconds);
  end
  % Each call depends on its inputs alone: the worker processes, each with
  % its own sequence of calls, must give exactly the serial results.
  if ~isequal(p1, w1) || ~isequal(p2, w2)
    error('parameter_sweep: the %s results differ from the serial ones', spread);
  end
  fprintf('The serial and the %s results are the same bits.\n', spread);
end

% Check: slope-deflection theory, members rigid along their axes (see
% portal_frame.m), for every design.
deviation = max(abs(w1(:) ./ sway(:) - 1));
fprintf('Largest deviation of f1 from slope-deflection theory: %.2f %%\n', 100 * deviation);
if deviation > 0.01
  error('parameter_sweep: f1 deviates by %.2f %% from slope-deflection theory', ...
        100 * deviation);
end

% The frequencies against the column height, one line per roof mass; the
% sway frequencies of slope-deflection theory as crosses; and the first mode
% of one design. The panels are placed by hand: in a wide figure the gnuplot
% toolkit would crop the titles and labels of subplot's panels.
[fig, device] = offscreen_figure(14, 4.5);
names = cell(1, numel(roofs));
for j = 1:numel(roofs)
  names{j} = sprintf('roof %g t', roofs(j) / 1000);
end
axes('position', [0.05 0.16 0.27 0.72]);
plot(heights, w1 / (2 * pi), '-o', 'linewidth', 2, 'markersize', 4);
hold on;
plot(heights, sway / (2 * pi), 'kx', 'markersize', 8);
hold off;
legend([names, {'slope-deflection'}]);   % the crosses share one entry
title('First mode: sway of the roof');
xlabel('column height [m]');
ylabel('f_1 [Hz]');
grid on;
axes('position', [0.38 0.16 0.27 0.72]);
plot(heights, w2 / (2 * pi), '-o', 'linewidth', 2, 'markersize', 4);
title('Second mode (lines as left)');
xlabel('column height [m]');
ylabel('f_2 [Hz]');
grid on;
[w, ~, ~, modes, frame] = portal_frame_design(5, 10000);
axes('position', [0.71 0.16 0.27 0.72]);
torvak_plot(frame.xy, frame.km, modes(:, 1), 3, 'Scale', 0.15);
axis([-1 7.5 -0.5 6.5]);
title(sprintf('Sway at h = 5 m, 10 t: %.2f Hz', w / (2 * pi)));
xlabel('x [m]');
ylabel('y [m]');
print(fig, 'parameter_sweep.png', device);
close(fig);
fprintf('Pictures written to parameter_sweep.png\n');
