% The warnings of a call that returns fewer eigenpairs than asked:
% torvak_s:noModes with its reason (a refused K names its row, node and DOF;
% every DOF supported; no mass; the pass limit before any pair settled),
% torvak_s:passLimit when some but not all pairs settled, and
% torvak_s:fewerModes when neig exceeds the free DOFs.  Each is raised
% with its identifier (lastwarn), after the whole report, and
% warning('off', id) silences it alone.  A warning turned into an error
% ends the call with its identifier and leaves nothing of the call live.
% (The identifiers of the errors are checked in test_argument_errors.)
% torvak_s:elementSkipped, raised before the others, names the elements
% that took no part in the assembly and why.
1;

function same = warned(text, msgs)
  % true when the "warning: " lines of captured output give msgs, in order
  lines = regexp(text, '(?<=^warning: )[^\n]*', 'match', 'lineanchors');
  same = numel(lines) == numel(msgs) && all(strcmp(lines(:), msgs(:)));
end

function args = with_report(args, on)
  % the arguments with the option report set, in the options struct if any
  opts = struct();
  if isstruct(args{end})
    opts = args{end};
    args(end) = [];
  end
  opts.report = on;
  args{end + 1} = opts;
end

function check_last(what, ids, msgs)
  % lastwarn gives the last of the expected warnings, or nothing
  [msg, id] = lastwarn();
  if isempty(ids)
    ok = isempty(msg) && isempty(id);
  else
    ok = strcmp(msg, msgs{end}) && strcmp(id, ids{end});
  end
  if ! ok
    error('%s: lastwarn gives %s "%s"', what, id, msg);
  end
end

function check_warnings(what, args, ids, msgs)
  % ids, msgs: the expected warnings in order; ids{k} off removes msgs{k}
  lastwarn('');
  r = torvak_outputs(4, with_report(args, false){:});
  if ! warned(r.report, msgs)
    error('%s: printed\n%s\nexpected the warnings\n  %s', what, r.report, strjoin(msgs, "\n  "));
  end
  check_last(what, ids, msgs);
  for k = 1:numel(ids)
    warning('off', ids{k});
    lastwarn('');
    r = torvak_outputs(2, with_report(args, false){:});
    warning('on', ids{k});
    rest = ! strcmp(ids, ids{k});
    if ! warned(r.report, msgs(rest))
      error('%s: with %s off the call printed\n%s', what, ids{k}, r.report);
    end
    check_last(sprintf('%s, %s off', what, ids{k}), ids(rest), msgs(rest));
  end
  % with the report on the warnings follow its last line
  state = warning('off', 'all');
  quiet = torvak_outputs(2, with_report(args, true){:});
  warning(state);
  loud = torvak_outputs(2, with_report(args, true){:});
  tail = cellfun(@(m) sprintf('warning: %s\n', m), msgs, 'UniformOutput', false);
  tail = ['', tail{:}];
  if ! strcmp(mask_durations(loud.report), [mask_durations(quiet.report), tail])
    error('%s: the report with its warnings reads\n%s', what, loud.report);
  end
end

warning('off', 'backtrace');
small = small_models();
[bar, mk, chain, springs] = deal(small.bar, small.mk, small.chain, small.springs);

none = 'torvak_s: Keine Eigenpaare gefunden: ';
refused = [none 'die Systemsteifigkeitsmatrix ist nicht positiv definit, Zeile %d des ' ...
           'reduzierten Systems (Knoten %d, Freiheitsgrad %d) hat den Pivot %s. Moegliche ' ...
           'Ursachen: ein Mechanismus oder zu wenige Auflager, ein negativer oder ' ...
           'verschwindender Steifigkeitsparameter, ein falsch geordnetes Element (etwa ' ...
           'Dreiecksecken im Uhrzeigersinn). Soll das Tragwerk frei schwingen ' ...
           '(Starrkoerperbewegungen gewollt), rechnet die Option free = true mit dem ' ...
           'singulaeren K.'];
% The free beam's pivot is rounding: the text must give that of info (whose
% row 7, node 4, dof 1 test_info checks).
state = warning('off', 'torvak_s:noModes');
b = torvak_outputs(4, small.beam{:});
warning(state);

% name, arguments, identifiers (after torvak_s:), messages
cases = {
  'bar free to swing',        {1, bar{:}, [1 1; 0 0], mk},        {'noModes'}, ...
      {sprintf(refused, 2, 2, 2, '0')}
  'free node rotation',       small.frame3,                       {'noModes'}, ...
      {sprintf(refused, 1, 2, 3, '0')}
  'no supports',              small.beam,                         {'noModes'}, ...
      {sprintf(refused, 7, 4, 1, sprintf('%.6g', b.info.pivot))}
  'every DOF supported',      {1, bar{:}, [1 1; 1 1], mk},        {'noModes'}, ...
      {[none 'alle Freiheitsgrade sind gelagert.']}
  'no mass',                  {1, bar{:}, [1 1; 0 1], zeros(2)},  {'noModes'}, ...
      {[none 'alle Vektoren sind bei der M-Orthonormierung verschwunden; die Massenmatrix ' ...
        'ist an den freien Freiheitsgraden null (fehlen Massen?).']}
  'pass limit, none settled', [springs, {struct('maxit', 5)}],    {'noModes'}, ...
      {[none 'die Iteration hat ihre Grenze von 5 Durchgaengen erreicht, bevor ein ' ...
        'Eigenwert konvergierte.']}
  'pass limit, one of two',   [springs, {struct('maxit', 20)}],   {'passLimit'}, ...
      {['torvak_s: Die Iteration hat ihre Grenze von 20 Durchgaengen erreicht; nur 1 von 2 ' ...
        'Eigenpaaren sind konvergiert.']}
  'neig above the free DOFs', {3, bar{:}, [1 1; 0 1], mk},        {'fewerModes'}, ...
      {['torvak_s: Das System hat nur einen freien Freiheitsgrad und damit hoechstens ein ' ...
        'Eigenpaar (neig = 3).']}
  % the block holds the three free DOFs and settles: no pass limit
  'surplus vector',           [{4}, chain, {struct('maxit', 50)}], {'fewerModes'}, ...
      {['torvak_s: Das System hat nur 3 freie Freiheitsgrade und damit hoechstens so viele ' ...
        'Eigenpaare (neig = 4).']}
  % a surplus neig and the pass limit together: the block of four springs
  % stopped with one pair settled
  'surplus and pass limit',   [{5}, springs(2:end), {struct('maxit', 20)}], ...
      {'passLimit', 'fewerModes'}, ...
      {['torvak_s: Die Iteration hat ihre Grenze von 20 Durchgaengen erreicht; nur 1 von 5 ' ...
        'Eigenpaaren sind konvergiert.'], ...
       ['torvak_s: Das System hat nur 4 freie Freiheitsgrade und damit hoechstens so viele ' ...
        'Eigenpaare (neig = 5).']}
  % the chain with its middle mass alone has one finite pair: the solver
  % runs with one vector, since only one free DOF carries mass
  'one mass of three',        [{2}, chain(1:4), {[0 0; 0 0; 1 0; 0 0; 0 0]}], {'fewerModes'}, ...
      {['torvak_s: Nur ein freier Freiheitsgrad traegt Masse; das System hat damit ' ...
        'hoechstens ein endliches Eigenpaar (neig = 2).']}
  % bar 2 joins two nodes at one place; bar 1 still gives the pair
  'element of zero length',   {1, [0 0; 2 0; 2 0], [1 2; 2 3], [8; 8], [1 1; 0 1; 1 1], ...
                               [0 0; 0.5 0; 0 0]},                 {'elementSkipped'}, ...
      {['torvak_s: Element 2 wird nicht verwendet (Elementtyp 10, Laenge unter 1e-08); es ' ...
        'traegt nichts zu K und M bei.']}
  % a fifth ep column fits no type: the skip comes before the refused K
  'no element type',          [small.frame3(1:3), {[2 500 0 0 0]}, small.frame3(5:6)], ...
      {'elementSkipped', 'noModes'}, ...
      {['torvak_s: Element 1 wird nicht verwendet (kein Elementtyp passt zu ncoor = 2, ' ...
        'ndof = 3, nenode = 2, nepar = 5); es traegt nichts zu K und M bei.'], ...
       sprintf(refused, 1, 2, 3, '0')}
  'all pairs found',          {1, bar{:}, [1 1; 0 1], mk},        {}, {}
  'neig = 0',                 {0, bar{:}, [1 1; 0 1], mk},        {}, {}
};
for i = 1:rows(cases)
  [name, args, ids, msgs] = cases{i, :};
  check_warnings(name, args, strcat('torvak_s:', ids), msgs);
end

% A warning made an error: the call ends with its identifier after it has
% released everything (the seam's module publishes its live blocks), and
% the next call is a normal one.
addpath(fullfile(fileparts(which('torvak_s')), 'test_modules'));
global torvak_s_throw_at torvak_s_live_blocks
torvak_s_throw_at = 0;
for i = find(! cellfun(@isempty, cases(:, 3)))'
  [name, args, ids] = cases{i, :};
  id = ['torvak_s:' ids{1}];
  warning('error', id);
  torvak_s_live_blocks = [];
  args = with_report(args, false);
  got = 'no error';
  try
    evalc('[a, b, c, d] = torvak_s_throwing(args{:});');
  catch err
    got = err.identifier;
  end
  warning('on', id);
  if ! strcmp(got, id) || ! isequal(torvak_s_live_blocks, 0)
    error('%s: %s as error ended the call with %s, live blocks %s', name, id, got, ...
          mat2str(torvak_s_live_blocks));
  end
end
r = torvak_outputs(2, 1, bar{:}, [1 1; 0 1], mk, struct('report', false));
if r.nconv != 1 || ! isempty(r.report)
  error('the call after the warnings made errors: %d eigenpairs, printed "%s"', r.nconv, r.report);
end
printf('warnings: %d calls with their warnings\n', rows(cases));
