function [fig, device] = offscreen_figure(width, height)
% [fig, device] = offscreen_figure(width, height)
% An invisible figure of width x height inches for print(fig, file, device),
% so that the examples draw their PNG pictures without a display. In Octave
% the gnuplot toolkit draws, and a PNG then needs no Ghostscript.
  if exist('OCTAVE_VERSION', 'builtin')
    warning('off', 'Octave:gnuplot-graphics');
    warning('off', 'print:nogs');
    graphics_toolkit('gnuplot');
    device = '-dpngcairo';
  else
    device = '-dpng';
  end
  fig = figure('visible', 'off');
  set(fig, 'paperunits', 'inches', 'paperposition', [0 0 width height]);
end
